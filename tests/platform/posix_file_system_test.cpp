// What only the POSIX file system shows: the umask, pipes, descriptors and
// their inheritance, locks of other processes, and the limits of the OS. The
// file system contract holds the cases every back end shares.
#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "file_system_back_end.h"
#include "lock_holder.h"
#include "platform/posix/standard_descriptors.h"
#include "support/temp_directory.h"

namespace kestrune::testing {

// The native back end: writes always append, a sharer with write access takes no lock, and names
// follow POSIX rules. openCount counts every descriptor in the process, not only those of the
// folder.
FileSystemBackEnd nativeBackEnd() {
  return {.name = "Posix",
          .make = [] { return makeNativeFolder(); },
          .win32Names = false,
          .reportsAnExistingFile = false,
          .takesEveryWin32Disposition = false,
          .aWriteSharerTakesNoLock = true,
          .writesAlwaysAppend = true,
          .win32Handles = false,
          .processWideErrorMode = false,
          .openCount = [](TestFolder&) { return static_cast<std::size_t>(openDescriptorCount()); },
          .entryCount = entriesOnDisk};
}

}  // namespace kestrune::testing

namespace kestrune::platform {
namespace {

using testing::openDescriptorCount;
using testing::TempDirectory;

inline constexpr std::uint32_t READ_WRITE = READ_ACCESS | WRITE_ACCESS;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  TempDirectory dir;
  PosixFileSystem files;

  FileHandle open(const std::string& name, std::uint32_t access = READ_ACCESS,
                  std::uint32_t disposition = OPEN_ONLY_EXISTING, std::uint32_t share = 0,
                  bool inherit = true) {
    files.setLastError(0);
    return files.createFile(name.c_str(), access, share, inherit, disposition, ATTRIBUTES_NORMAL);
  }

  void expectRefused(const std::string& name, std::uint32_t access, std::uint32_t disposition,
                     std::uint32_t code) {
    // Counting descriptors before and after checks that a refused open leaks none.
    const int before = openDescriptorCount();
    EXPECT_EQ(open(name, access, disposition), INVALID_FILE_HANDLE) << name;
    EXPECT_EQ(files.getLastError(), code) << name;
    EXPECT_EQ(openDescriptorCount(), before) << name;
  }

  std::string write(FileHandle file, const std::string& bytes) {
    files.setLastError(0);
    const std::uint32_t written =
        files.writeFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Returns only the prefix that was written, so a short write shows up as a shorter string.
    return bytes.substr(0, written);
  }
};

TEST_F(PosixFileSystemTest, RefusesAFileWithoutPermission) {
  // The superuser is not bound by mode bits, so the refusal cannot be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string name = dir.write("locked.txt", "data");
  ASSERT_EQ(::chmod(name.c_str(), 0), 0);
  expectRefused(name, READ_ACCESS, OPEN_ONLY_EXISTING, os_error::ACCESS_DENIED);
}

TEST_F(PosixFileSystemTest, OpenAlwaysCreatesAMissingFileWithTheUmaskApplied) {
  // With mask 022 a new file gets 0666 & ~022, which is 0644; with 077 it gets 0600.
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    const mode_t previous = ::umask(mask);
    const std::string name = dir.file("new" + std::to_string(mask));
    const FileHandle file = open(name, READ_WRITE, OPEN_OR_CREATE);
    ::umask(previous);
    ASSERT_NE(file, INVALID_FILE_HANDLE);
    EXPECT_EQ(files.getLastError(), 0U);
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(status.st_size, 0);
    files.closeHandle(file);
  }
}

TEST_F(PosixFileSystemTest, ALockHeldByAnotherProcessIsASharingViolation) {
  const std::string name = dir.write("f.txt", "data");
  // A separate process takes the flock, as another program would.
  testing::LockHolder other(name);
  ASSERT_TRUE(other.holding());

  expectRefused(name, READ_WRITE, OPEN_OR_CREATE, os_error::SHARING_VIOLATION);

  // release() waits for the child to exit, so its lock is gone before the reopen.
  other.release();
  const FileHandle file = open(name, READ_WRITE, OPEN_OR_CREATE);
  EXPECT_NE(file, INVALID_FILE_HANDLE) << "the lock went with the other process";
  files.closeHandle(file);
  // Neither the refused open nor the later one changed the file's bytes.
  EXPECT_EQ(dir.read("f.txt"), "data");
}

TEST_F(PosixFileSystemTest, WritersAppendAfterWhatAnotherWriterAdded) {
  const std::string name = dir.write("f.txt", "start\n");
  const FileHandle file = open(name, READ_WRITE, OPEN_OR_CREATE);
  ASSERT_NE(file, INVALID_FILE_HANDLE);
  // The pointer is at the end of the 6-byte file.
  EXPECT_EQ(files.setFilePointer(file, 0, SEEK_FROM_END), 6U);

  const int other = ::open(name.c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(other, "other\n", 6), 6);
  ::close(other);

  // Another process has since appended 6 bytes, and this write lands after them, not at offset 6.
  EXPECT_EQ(write(file, "mine\n"), "mine\n");
  EXPECT_EQ(files.setFilePointer(file, 0, SEEK_FROM_BEGIN), 0U);
  // Even after a seek to 0, the write still goes to the end.
  EXPECT_EQ(write(file, "end\n"), "end\n");
  files.closeHandle(file);
  EXPECT_EQ(dir.read("f.txt"), "start\nother\nmine\nend\n");
}

TEST_F(PosixFileSystemTest, APipeIsNeitherADiskFileNorADevice) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FileHandle file =
      open(fifo, READ_ACCESS, OPEN_ONLY_EXISTING, SHARE_READING | SHARE_WRITING);
  ASSERT_NE(file, INVALID_FILE_HANDLE);
  EXPECT_EQ(files.getFileType(file), FILE_KIND_PIPE);
  files.closeHandle(file);
}

TEST_F(PosixFileSystemTest, APipeWithoutAWriterOpensForReadingAtOnceAndThenBlocks) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO has no writer, yet the open returns; the descriptor must be left without O_NONBLOCK
  // so that later reads block.
  const FileHandle file = open(fifo);
  ASSERT_NE(file, INVALID_FILE_HANDLE);
  const int flags = ::fcntl(static_cast<int>(file), F_GETFL);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  files.setFilePointer(file, 0, SEEK_FROM_END);
  EXPECT_NE(files.getLastError(), 0U) << "a pipe cannot seek";
  EXPECT_TRUE(files.getLastError() == 1 || files.getLastError() >= 40)
      << "a code that means no more than an unsupported call";
  files.closeHandle(file);
}

TEST_F(PosixFileSystemTest, HandlesAreInheritableOnlyWhenAsked) {
  const std::string name = dir.write("f.txt", "x");
  for (const bool inherit : {true, false}) {
    const FileHandle file = open(name, READ_ACCESS, OPEN_ONLY_EXISTING, 0, inherit);
    ASSERT_NE(file, INVALID_FILE_HANDLE);
    const int flags = ::fcntl(static_cast<int>(file), F_GETFD);
    // FD_CLOEXEC is clear exactly when inherit is asked for.
    EXPECT_EQ((flags & FD_CLOEXEC) == 0, inherit);
    files.closeHandle(file);
  }
}

/// Runs `body` in a child process with the standard descriptors `closed`
/// closed; its exit code is what it returns.
template <class Body>
int inChildWithClosed(std::initializer_list<int> closed, Body body) {
  // The child closes the given descriptors, runs body and exits with its result; only the parent
  // returns.
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int fd : closed) ::close(fd);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal reports 100, outside the 0 to 5 the bodies return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(PosixFileSystemTest, AnOpenNeverTakesAClosedStandardDescriptor) {
  const std::string name = dir.write("f.txt", "x");
  for (const std::uint32_t access : {READ_ACCESS, READ_WRITE}) {
    for (const bool inherit : {true, false}) {
      // With 0, 1 and 2 closed, the lowest free number is a standard one; each return value below
      // names the check that failed.
      const int result = inChildWithClosed({0, 1, 2}, [&] {
        const FileHandle file = open(name, access, OPEN_OR_CREATE, 0, inherit);
        if (file == INVALID_FILE_HANDLE) return 1;
        if (file <= 2) return 2;
        const int flags = ::fcntl(static_cast<int>(file), F_GETFD);
        if (((flags & FD_CLOEXEC) == 0) != inherit) return 3;
        // Descriptors 0 and 1 must still be closed: the open must not have filled them.
        if (::fcntl(0, F_GETFD) >= 0 || ::fcntl(1, F_GETFD) >= 0) return 4;
        // The lock went along to the new number.
        const FileHandle second = open(name, access, OPEN_OR_CREATE, 0, true);
        // A second open of the same file must be refused while the first one holds it.
        if (second != INVALID_FILE_HANDLE || files.getLastError() != os_error::SHARING_VIOLATION)
          return 5;
        return 0;
      });
      EXPECT_EQ(result, 0) << access << " " << inherit;
    }
  }
}

TEST_F(PosixFileSystemTest, ClosedStandardDescriptorsGetTheNullDeviceAndOpenOnesStay) {
  const int result = inChildWithClosed({1}, [] {
    struct stat before0 {};
    struct stat before2 {};
    if (::fstat(0, &before0) != 0 || ::fstat(2, &before2) != 0) return 1;
    // Only the closed descriptor 1 is filled, with /dev/null opened for both reading and writing;
    // the inode checks confirm 0 and 2 are the same files as before.
    occupyClosedStandardDescriptors();
    struct stat null {};
    struct stat now {};
    if (::stat("/dev/null", &null) != 0 || ::fstat(1, &now) != 0) return 2;
    if (now.st_rdev != null.st_rdev || (::fcntl(1, F_GETFL) & O_ACCMODE) != O_RDWR) return 3;
    struct stat after0 {};
    struct stat after2 {};
    if (::fstat(0, &after0) != 0 || ::fstat(2, &after2) != 0) return 4;
    if (after0.st_ino != before0.st_ino || after2.st_ino != before2.st_ino) return 5;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(PosixFileSystemTest, AFullDiskIsDiskFull) {
  // On Linux every write to /dev/full fails for lack of space.
  const FileHandle file = open("/dev/full", WRITE_ACCESS, OPEN_ONLY_EXISTING, 3);
  ASSERT_NE(file, INVALID_FILE_HANDLE);
  EXPECT_EQ(write(file, "abc"), "");
  EXPECT_EQ(files.getLastError(), os_error::DISK_FULL);
  files.closeHandle(file);
}

struct OpenResult {
  FileHandle file;
  std::uint32_t code;
};

// The sanitizer's type check wants a descriptor of its own for its first look
// at a type, and there is none to be had while the limit is reached.
__attribute__((no_sanitize("vptr"))) OpenResult openWithoutDescriptors(PosixFileSystem& files,
                                                                       const std::string& name) {
  // Lowers the soft descriptor limit to the lowest free number, so no new descriptor can be
  // opened; if 0 to 4 are in use, the limit becomes 5.
  rlimit limit{};
  // A setup failure returns code 0, which fails the test's check on the code instead of letting it
  // pass.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {INVALID_FILE_HANDLE, 0};
  const int lowestFree = ::open("/dev/null", O_RDONLY);
  if (lowestFree < 0) return {INVALID_FILE_HANDLE, 0};
  ::close(lowestFree);
  rlimit lowered = limit;
  lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
  if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return {INVALID_FILE_HANDLE, 0};
  files.setLastError(0);
  const FileHandle file =
      files.createFile(name.c_str(), READ_ACCESS, 0, true, OPEN_ONLY_EXISTING, ATTRIBUTES_NORMAL);
  const std::uint32_t code = files.getLastError();
  ::setrlimit(RLIMIT_NOFILE, &limit);
  return {file, code};
}

TEST_F(PosixFileSystemTest, TooManyOpenFiles) {
  const std::string name = dir.write("f.txt", "x");
  const OpenResult result = openWithoutDescriptors(files, name);
  EXPECT_EQ(result.file, INVALID_FILE_HANDLE);
  EXPECT_EQ(result.code, os_error::TOO_MANY_OPEN_FILES);
}

}  // namespace
}  // namespace kestrune::platform
