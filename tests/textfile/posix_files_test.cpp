// POSIX only: the file layer on what only a POSIX OS has: named pipes,
// permission bits, links, locks held by another process, and file systems
// without locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/lock_holder.h"
#include "platform/posix/posix_file_system.h"
#include "support/fault_file_system.h"
#include "support/temp_directory.h"
#include "support/test_contexts.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"

namespace kestrune::testing {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  /// Opens and expects a failure with `code` that leaves the number free and
  /// no descriptor behind.
  void expectOpenFails(const std::string& name, std::uint16_t mode, RunError code) {
    const int before = openDescriptorCount();
    EXPECT_EQ(failureOf(channels.failures, [&] { openChannel(channels, name, 1, mode, 128); }),
              code)
        << name;
    EXPECT_EQ(findChannel(channels, 1), nullptr) << name;
    EXPECT_EQ(openDescriptorCount(), before) << name;
  }

  TempDirectory dir;
  platform::PosixFileSystem posix;
  FaultFileSystem files{posix};
  TestChannels platform{files};
  ChannelsContext& channels = platform.channels;
};

// Refused as no disk file before any seek, which a pipe would fail with a
// failure of its own.
TEST_F(PosixFilesTest, AnAppendOpenOfAPipeOrDeviceIsRefusedAsNoDiskFile) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  expectOpenFails(fifo, MODE_APPEND, run_error::BAD_FILE_MODE);
  expectOpenFails("/dev/null", MODE_APPEND, run_error::BAD_FILE_MODE);
}

TEST_F(PosixFilesTest, APipeIsReadOneByteAtATime) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  openChannel(channels, fifo, 1, MODE_INPUT, 128);
  ASSERT_EQ(channels.failures.runError, 0) << "opening a pipe without a writer does not wait";
  ASSERT_NE(findChannel(channels, 1), nullptr);
  EXPECT_EQ(findChannel(channels, 1)->deviceKind, DEVICE_OTHER);

  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string bytes = "ab\r\ncd";
  ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(writer);

  files.resetCounts();
  EXPECT_EQ(readLine(channels, 1), "ab");
  EXPECT_EQ(files.calls(FileCall::read), 4) << "a, b, CR, LF";
  EXPECT_EQ(readLine(channels, 1), "cd");
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_TRUE(atEndOfFile(channels, 1));
  closeChannel(channels, 1);
}

TEST_F(PosixFilesTest, AFileWithoutWritePermissionIsRefusedForAppending) {
  // The superuser may write any file of its own, but not a read-only
  // kernel attribute.
  std::string name = "/sys/kernel/uevent_seqnum";
  if (::geteuid() != 0) {
    name = dir.write("locked.txt", "data");
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  } else if (::access(name.c_str(), F_OK) != 0) {
    GTEST_SKIP() << "no read-only file for the superuser";
  }
  expectOpenFails(name, MODE_APPEND, 70);
}

TEST_F(PosixFilesTest, ALockHeldByAnotherProcessRefusesTheOpen) {
  const std::string name = dir.write("target.txt", "precious\r\n");
  LockHolder other(name);
  ASSERT_TRUE(other.holding());
  expectOpenFails(name, MODE_APPEND, 70);
  writeLine(channels, 1, "never");
  other.release();
  EXPECT_EQ(dir.read("target.txt"), "precious\r\n");
}

TEST_F(PosixFilesTest, AFileThisRunHoldsIsRefusedAtOnceUnderALinkToIt) {
  const std::string name = dir.write("mine.txt", "abc");
  ASSERT_EQ(::symlink(name.c_str(), dir.file("alias.txt").c_str()), 0);
  openChannel(channels, name, 1, MODE_APPEND, 128);
  ASSERT_EQ(channels.failures.runError, 0);
  openChannel(channels, dir.file("alias.txt"), 2, MODE_INPUT, 128);
  EXPECT_EQ(channels.failures.runError, 70);
  EXPECT_EQ(platform.process.pauses, 0) << "a run never waits for itself";
  closeChannel(channels, 1);
}

TEST_F(PosixFilesTest, ThisProgramsOwnFileIsRefusedAtOnce) {
  // Also where the OS itself would let the file be written (an emulator
  // only reads the program's file).
  char own[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", own, sizeof own - 1);
  if (length <= 0) GTEST_SKIP() << "no /proc to tell this program's file";
  struct stat before {};
  ASSERT_EQ(::stat(own, &before), 0);
  expectOpenFails(own, MODE_APPEND, 70);
  EXPECT_EQ(platform.process.pauses, 0) << "this run holds its own file: no wait frees it";
  struct stat after {};
  ASSERT_EQ(::stat(own, &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
}

TEST_F(PosixFilesTest, AnotherRunningProgramsFileIsWaitedFor) {
  const int probe = ::open("/proc/self/exe", O_WRONLY);
  const int probeError = errno;
  if (probe >= 0) ::close(probe);
  if (probe >= 0 || probeError != ETXTBSY)
    GTEST_SKIP() << "a running program's file is not busy here (an emulator runs it)";
  // Another program's file is busy only while it runs.
  const std::string other = dir.file("other-program");
  ASSERT_EQ(::system(("cp /bin/sleep '" + other + "'").c_str()), 0);
  // The child tells through a close-on-exec pipe when its exec has
  // happened: the pipe closes then, or carries the exec's error. No probe
  // opens the file for writing before that, or the exec itself would fail.
  int execDone[2] = {-1, -1};
  ASSERT_EQ(::pipe2(execDone, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(execDone[0]);
    ::execl(other.c_str(), "other-program", "30", static_cast<char*>(nullptr));
    const int execError = errno;
    (void)!::write(execDone[1], &execError, sizeof execError);
    ::_exit(127);
  }
  ::close(execDone[1]);
  int execError = 0;
  ssize_t got = -1;
  do got = ::read(execDone[0], &execError, sizeof execError);
  while (got < 0 && errno == EINTR);
  ::close(execDone[0]);
  ASSERT_EQ(got, 0) << "the other program did not start: errno " << execError;
  // Busy from its exec on.
  const int fd = ::open(other.c_str(), O_WRONLY);
  const int busy = fd < 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  ASSERT_EQ(busy, ETXTBSY);
  expectOpenFails(other, MODE_APPEND, 70);
  EXPECT_GT(platform.process.pauses, 0) << "another program's hold is waited for";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// ------------------------------------------------- file systems without locks

template <int Error>
int refuseLock(int /*fd*/, int /*operation*/) {
  errno = Error;
  return -1;
}

struct LockRefusal {
  const char* what;
  platform::PosixFileSystem::LockCall lock;
  RunError expected;
};

class LockRefusalTest : public ::testing::TestWithParam<LockRefusal> {};

TEST_P(LockRefusalTest, AnUnsupportedLockStillOpensAHeldOneDoesNot) {
  TempDirectory dir;
  platform::PosixFileSystem posix(GetParam().lock);
  FaultFileSystem files{posix};
  TestChannels platform{files};
  ChannelsContext& channels = platform.channels;

  const std::string name = dir.write("t.txt", "old\r\n");
  openChannel(channels, name, 1, MODE_APPEND, 128);
  EXPECT_EQ(channels.failures.runError, GetParam().expected);
  writeLine(channels, 1, "new");
  closeChannel(channels, 1);
  EXPECT_EQ(dir.read("t.txt"), GetParam().expected == 0 ? "old\r\nnew\r\n" : "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(Locks, LockRefusalTest,
                         ::testing::Values(LockRefusal{"EOPNOTSUPP", refuseLock<EOPNOTSUPP>, 0},
                                           LockRefusal{"ENOLCK", refuseLock<ENOLCK>, 0},
                                           LockRefusal{"ENOSYS", refuseLock<ENOSYS>, 0},
                                           LockRefusal{"EWOULDBLOCK", refuseLock<EWOULDBLOCK>, 70},
                                           LockRefusal{"EIO", refuseLock<EIO>, 75}),
                         [](const ::testing::TestParamInfo<LockRefusal>& refusal) {
                           return std::string(refusal.param.what);
                         });

}  // namespace
}  // namespace kestrune::testing
