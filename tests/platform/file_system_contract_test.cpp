// What the file layer relies on of the file calls, checked on every back end
// alike: the in-memory file system and the real one of this OS (POSIX or
// Win32). A case that fails on one back end only is a place where the
// stand-in and the OS disagree; where they differ on purpose, the back end's
// row says so.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_system_back_end.h"

namespace kestrune::testing {
namespace {

using platform::FileHandle;
using platform::INVALID_FILE_HANDLE;
namespace os_error = platform::os_error;

// Access sets, share modes, dispositions and the seek origin under short names, as the file layer
// passes them.
constexpr std::uint32_t READ = platform::READ_ACCESS;
constexpr std::uint32_t READ_WRITE = platform::READ_ACCESS | platform::WRITE_ACCESS;
// No share bits, so the opener lets nobody else in.
constexpr std::uint32_t EXCLUSIVE = 0;
constexpr std::uint32_t SHARES_READING = platform::SHARE_READING;
constexpr std::uint32_t SHARES_ALL = platform::SHARE_READING | platform::SHARE_WRITING;
constexpr std::uint32_t EXISTING = platform::OPEN_ONLY_EXISTING;
constexpr std::uint32_t ALWAYS = platform::OPEN_OR_CREATE;
constexpr std::uint32_t FROM_CURRENT = platform::SEEK_FROM_CURRENT;
// The offset a failed seek returns.
constexpr std::uint64_t NO_OFFSET = platform::INVALID_FILE_POINTER;

// Each instance gets its back-end row, a fresh folder made by that row, and the folder's file
// system. The helpers clear the last error before each call, so every error checked belongs to
// that call.
class FileSystemContract : public ::testing::TestWithParam<FileSystemBackEnd> {
 protected:
  // Members are initialised in declaration order; files_ refers into the folder, so folder_ must
  // be declared before it.
  FileSystemContract() : backEnd_(GetParam()), folder_(backEnd_.make()), files_(folder_->files()) {}
  ~FileSystemContract() override {
    // Closes whatever a test left open, so a failed expectation does not leave a file held.
    for (const FileHandle handle : opened_) files_.closeHandle(handle);
  }

  struct Opened {
    FileHandle handle;
    // Read right after the call, before anything else can set it.
    std::uint32_t lastError;
  };

  /// Opens as the file layer does: the last error cleared before the call.
  /// A refused open holds nothing open.
  Opened open(const std::string& name, std::uint32_t access, std::uint32_t share,
              std::uint32_t disposition) {
    // Counted beforehand, so a refused open can be checked for leaked handles.
    const std::size_t openBefore = backEnd_.openCount(*folder_);
    // Cleared first, so any error read afterwards comes from this call.
    files_.setLastError(0);
    const FileHandle handle =
        files_.createFile(name.c_str(), access, share, true, disposition, 0x80);
    const std::uint32_t lastError = files_.getLastError();
    // Only real handles are recorded for the destructor.
    if (handle != INVALID_FILE_HANDLE) opened_.push_back(handle);
    if (handle == INVALID_FILE_HANDLE) {
      EXPECT_EQ(backEnd_.openCount(*folder_), openBefore) << name << ": a refused open leaks";
    }
    return {handle, lastError};
  }
  /// The last error an open that succeeds on a file already there leaves.
  std::uint32_t existingFileError() const {
    // The Win32 row leaves ALREADY_EXISTS after opening a file that is there; the other rows leave
    // 0.
    return backEnd_.reportsAnExistingFile ? os_error::ALREADY_EXISTS : 0U;
  }
  FileHandle openOrFail(const std::string& name, std::uint32_t access = READ,
                        std::uint32_t disposition = EXISTING) {
    // Exclusive, as most cases want. A failure is recorded, and the invalid handle is returned for
    // the caller to pass on.
    const Opened opened = open(name, access, EXCLUSIVE, disposition);
    EXPECT_NE(opened.handle, INVALID_FILE_HANDLE) << name << ": error " << opened.lastError;
    return opened.handle;
  }
  void close(FileHandle handle) {
    // Dropped from opened_ first, so the destructor does not close it a second time.
    std::erase(opened_, handle);
    files_.setLastError(0);
    EXPECT_TRUE(files_.closeHandle(handle));
    // A close that succeeds leaves the last error at 0.
    EXPECT_EQ(files_.getLastError(), 0U);
  }

  std::string read(FileHandle handle, std::uint32_t size) {
    std::string bytes(size, '\0');
    files_.setLastError(0);
    // Sized to the request, then cut to the count read, so a short read at the end gives a shorter
    // string.
    bytes.resize(files_.readFile(handle, bytes.data(), size));
    EXPECT_EQ(files_.getLastError(), 0U) << "a read, even at the end, is no failure";
    return bytes;
  }
  std::uint32_t write(FileHandle handle, std::string_view bytes) {
    files_.setLastError(0);
    const std::uint32_t written =
        files_.writeFile(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(files_.getLastError(), 0U);
    return written;
  }
  // The offset a seek returned, with the error it left.
  struct Seeked {
    std::uint64_t offset;
    std::uint32_t lastError;
  };
  Seeked seek(FileHandle handle, std::int64_t distance, std::uint32_t method) {
    files_.setLastError(0);
    const std::uint64_t offset = files_.setFilePointer(handle, distance, method);
    // On failure the offset is NO_OFFSET, and the error says why.
    return {offset, files_.getLastError()};
  }

  // The row gtest keeps for this instance; GetParam returns a reference to it.
  const FileSystemBackEnd& backEnd_;
  std::unique_ptr<TestFolder> folder_;
  platform::FileSystem& files_;
  // Handles that open() handed out and close() has not closed yet.
  std::vector<FileHandle> opened_;
};

// ------------------------------------------------------------------ opening

/// Where an open case's name lives.
enum class Place {
  inFolder,  ///< inside the test's folder
  asGiven,   ///< used as it stands
  device,    ///< the folder's character device
};

// One row of the open table: a name, how it is opened, and the error it must leave.
struct OpenCase {
  const char* what;
  std::string name;
  std::uint32_t access;
  std::uint32_t disposition;
  std::uint32_t lastError;  ///< 0: the open succeeds
  // Most names are made relative to the test's folder.
  Place place = Place::inFolder;
};

TEST_P(FileSystemContract, OpensAndRefusesAsTheFileLayerExpects) {
  folder_->write("plain.txt", "data");
  folder_->makeDirectory("sub");
  // 300 bytes in one component, more than one name may hold.
  const std::string longComponent(300, 'n');
  // Win32 passes CREATE_ALWAYS on to the OS, which would truncate; the
  // other back ends know only the two dispositions the file layer uses.
  const std::uint32_t createAlwaysError =
      backEnd_.takesEveryWin32Disposition ? 0U : os_error::INVALID_PARAMETER;
  // On the row that passes every disposition on, this case may truncate plain.txt, which is why
  // the loop writes the file back after it.
  constexpr std::uint32_t CREATE_ALWAYS = 2;
  const OpenCase cases[] = {
      {"an existing file", "plain.txt", READ, EXISTING, 0},
      {"an existing file, append", "plain.txt", READ_WRITE, ALWAYS, 0},
      {"a missing file", "missing.txt", READ, EXISTING, os_error::FILE_NOT_FOUND},
      {"a missing file, read-write", "missing.txt", READ_WRITE, EXISTING, os_error::FILE_NOT_FOUND},
      {"a missing file in the current directory", "missing-in-the-current-directory.txt", READ,
       EXISTING, os_error::FILE_NOT_FOUND, Place::asGiven},
      {"a missing file in a directory", "sub/missing.txt", READ, EXISTING,
       os_error::FILE_NOT_FOUND},
      {"a missing directory", "nodir/missing.txt", READ, EXISTING, os_error::PATH_NOT_FOUND},
      {"a missing directory, append", "nodir/new.txt", READ_WRITE, ALWAYS,
       os_error::PATH_NOT_FOUND},
      {"missing directories, append", "a/b/c/new.txt", READ_WRITE, ALWAYS,
       os_error::PATH_NOT_FOUND},
      {"a file taken for a directory", "plain.txt/x", READ, EXISTING, os_error::PATH_NOT_FOUND},
      {"no name at all", "", READ, EXISTING, os_error::PATH_NOT_FOUND, Place::asGiven},
      {"the root", "/", READ, EXISTING, os_error::ACCESS_DENIED, Place::asGiven},
      {"a directory", "sub", READ, EXISTING, os_error::ACCESS_DENIED},
      {"a directory, append", "sub", READ_WRITE, ALWAYS, os_error::ACCESS_DENIED},
      {"a directory with a slash", "sub/", READ, EXISTING, os_error::ACCESS_DENIED},
      {"a name too long", longComponent, READ, EXISTING, os_error::FILENAME_EXCED_RANGE},
      {"a name too long, append", longComponent, READ_WRITE, ALWAYS,
       os_error::FILENAME_EXCED_RANGE},
      {"an unknown disposition", "plain.txt", READ_WRITE, 0, os_error::INVALID_PARAMETER},
      {"a disposition the file layer never uses", "plain.txt", READ_WRITE, CREATE_ALWAYS,
       createAlwaysError},
      {"the device", "", READ, EXISTING, 0, Place::device},
      {"the device, append", "", READ_WRITE, ALWAYS, 0, Place::device},
  };
  for (const OpenCase& c : cases) {
    // The device name comes from the folder, names used as they stand skip the folder, and the
    // rest are made inside it.
    const std::string name = c.place == Place::device    ? folder_->deviceName()
                             : c.place == Place::asGiven ? c.name
                                                         : folder_->file(c.name);
    const Opened opened = open(name, c.access, EXCLUSIVE, c.disposition);
    // A success is closed at once, since the next case opens plain.txt exclusively again.
    if (c.lastError == 0) {
      EXPECT_NE(opened.handle, INVALID_FILE_HANDLE) << c.what << ": error " << opened.lastError;
      EXPECT_TRUE(opened.lastError == 0 || opened.lastError == os_error::ALREADY_EXISTS)
          << c.what << ": a success leaves 0, or 183 for a file that was there";
      if (opened.handle != INVALID_FILE_HANDLE) close(opened.handle);
    } else {
      EXPECT_EQ(opened.handle, INVALID_FILE_HANDLE) << c.what;
      EXPECT_EQ(opened.lastError, c.lastError) << c.what;
    }
    // Restores plain.txt so that later cases and the closing check see its four bytes.
    if (c.disposition == CREATE_ALWAYS) folder_->write("plain.txt", "data");
  }
  EXPECT_FALSE(folder_->exists("nodir")) << "a failed open creates no directory";
  EXPECT_FALSE(folder_->exists("missing.txt")) << "only OPEN_OR_CREATE creates a file";
  EXPECT_EQ(folder_->read("plain.txt"), "data") << "no open truncates";
}

TEST_P(FileSystemContract, OpenAlwaysCreatesAMissingFileEmptyAndKeepsAnExistingOne) {
  // A missing file under OPEN_OR_CREATE is made empty: its end lies at offset 0, and no error is
  // left.
  const Opened created = open(folder_->file("new.txt"), READ_WRITE, EXCLUSIVE, ALWAYS);
  ASSERT_NE(created.handle, INVALID_FILE_HANDLE);
  EXPECT_EQ(created.lastError, 0U);
  EXPECT_EQ(seek(created.handle, 0, platform::SEEK_FROM_END).offset, 0U);
  close(created.handle);
  EXPECT_TRUE(folder_->exists("new.txt"));
  EXPECT_EQ(folder_->read("new.txt"), "");

  folder_->write("old.txt", "kept");
  // Both read-only and read-write open-or-create keep the existing bytes and report the file as
  // the row says.
  for (const std::uint32_t access : {READ, READ_WRITE}) {
    const Opened existing = open(folder_->file("old.txt"), access, EXCLUSIVE, ALWAYS);
    ASSERT_NE(existing.handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(existing.lastError, existingFileError());
    EXPECT_EQ(read(existing.handle, 16), "kept");
    close(existing.handle);
  }
  // OPEN_ONLY_EXISTING leaves 0 even on rows that report an existing file.
  const Opened onlyExisting = open(folder_->file("old.txt"), READ_WRITE, EXCLUSIVE, EXISTING);
  EXPECT_EQ(onlyExisting.lastError, 0U) << "only OPEN_OR_CREATE tells of a file that was there";
  if (onlyExisting.handle != INVALID_FILE_HANDLE) close(onlyExisting.handle);
  EXPECT_EQ(folder_->read("old.txt"), "kept");
}

/// One way to open a file, in a table of openers.
struct Opener {
  // One way to open the same file, crossed with the others in the share tests.
  const char* what;
  std::uint32_t access;
  std::uint32_t share;
  std::uint32_t disposition;
};

TEST_P(FileSystemContract, AnExclusiveOpenShutsOutEveryOtherOpenerUntilItCloses) {
  const std::string name = folder_->write("held.txt", "x");
  // Each holder is crossed with each second opener while the holder stays open.
  const Opener holders[] = {
      {"a reader", READ, EXCLUSIVE, EXISTING},
      {"a reader, append", READ, EXCLUSIVE, ALWAYS},
      {"a writer", READ_WRITE, EXCLUSIVE, ALWAYS},
  };
  // Readers that share are kept out as well: the holder shares nothing.
  const Opener seconds[] = {
      {"a reader", READ, EXCLUSIVE, EXISTING},
      {"a reader that shares reading", READ, SHARES_READING, EXISTING},
      {"a reader that shares everything", READ, SHARES_ALL, EXISTING},
      {"a writer", READ_WRITE, EXCLUSIVE, ALWAYS},
  };
  for (const Opener& holder : holders) {
    const FileHandle held = openOrFail(name, holder.access, holder.disposition);
    for (const Opener& second : seconds) {
      const Opened opened = open(name, second.access, second.share, second.disposition);
      // POSIX locks cannot keep out an opener that takes none, and one
      // that lets writers in takes none.
      if (second.share == SHARES_ALL && backEnd_.aWriteSharerTakesNoLock) {
        EXPECT_NE(opened.handle, INVALID_FILE_HANDLE) << holder.what << ", " << second.what;
        if (opened.handle != INVALID_FILE_HANDLE) close(opened.handle);
        continue;
      }
      // Every other pairing is refused with SHARING_VIOLATION.
      EXPECT_EQ(opened.handle, INVALID_FILE_HANDLE) << holder.what << ", " << second.what;
      EXPECT_EQ(opened.lastError, os_error::SHARING_VIOLATION)
          << holder.what << ", " << second.what;
    }
    // After the holder closes, a reader and a writer each get in, so the hold ended with the
    // close.
    close(held);
    close(openOrFail(name, READ, EXISTING));
    close(openOrFail(name, READ_WRITE, ALWAYS));
  }
  // The open-or-create writers did not truncate.
  EXPECT_EQ(folder_->read("held.txt"), "x");
}

TEST_P(FileSystemContract, ReadersThatShareReadingGetInTogetherAndKeepWritersOut) {
  const std::string name = folder_->write("shared.txt", "0123456789");
  const Opened first = open(name, READ, SHARES_READING, EXISTING);
  const Opened second = open(name, READ, SHARES_READING, EXISTING);
  ASSERT_NE(first.handle, INVALID_FILE_HANDLE) << "error " << first.lastError;
  ASSERT_NE(second.handle, INVALID_FILE_HANDLE) << "error " << second.lastError;
  // Reads 4 bytes, leaving the first reader at offset 4.
  EXPECT_EQ(read(first.handle, 4), "0123");
  EXPECT_EQ(read(second.handle, 16), "0123456789") << "each reader has its own pointer";
  // The first reader resumes at 4, and 10 − 4 = 6 bytes remain.
  EXPECT_EQ(read(first.handle, 16), "456789");

  const Opener shutOut[] = {
      {"a writer", READ_WRITE, EXCLUSIVE, ALWAYS},
      {"a writer that shares reading", READ_WRITE, SHARES_READING, ALWAYS},
      {"a reader that shares nothing", READ, EXCLUSIVE, EXISTING},
  };
  // Checked first with both readers open, then with only the second one after the first is closed.
  for (const bool bothReading : {true, false}) {
    for (const Opener& opener : shutOut) {
      const Opened refused = open(name, opener.access, opener.share, opener.disposition);
      EXPECT_EQ(refused.handle, INVALID_FILE_HANDLE) << opener.what;
      EXPECT_EQ(refused.lastError, os_error::SHARING_VIOLATION) << opener.what;
    }
    if (bothReading) close(first.handle);
  }
  close(second.handle);

  // With no readers left, an exclusive writer gets in; a sharing reader is then refused, because
  // the writer shares nothing.
  const FileHandle writer = openOrFail(name, READ_WRITE, ALWAYS);
  const Opened reader = open(name, READ, SHARES_READING, EXISTING);
  EXPECT_EQ(reader.handle, INVALID_FILE_HANDLE) << "no reader gets in beside a writer";
  EXPECT_EQ(reader.lastError, os_error::SHARING_VIOLATION);
  close(writer);
  EXPECT_EQ(folder_->read("shared.txt"), "0123456789");
}

TEST_P(FileSystemContract, TellsADiskFileFromADevice) {
  // A name, how to open it, and the file kind getFileType must report for it.
  struct Typed {
    const char* what;
    std::string name;
    std::uint32_t access;
    std::uint32_t share;
    std::uint32_t disposition;
    std::uint32_t kind;
  };
  // A shared open of a disk file is still a disk file, and the device is opened shared as well.
  const Typed cases[] = {
      {"a disk file", folder_->write("disk.txt", ""), READ, EXCLUSIVE, EXISTING,
       platform::FILE_KIND_DISK},
      {"a disk file, shared", folder_->file("disk.txt"), READ, SHARES_ALL, EXISTING,
       platform::FILE_KIND_DISK},
      {"the device, shared", folder_->deviceName(), READ, SHARES_ALL, EXISTING,
       platform::FILE_KIND_CHAR},
  };
  for (const Typed& c : cases) {
    const Opened opened = open(c.name, c.access, c.share, c.disposition);
    ASSERT_NE(opened.handle, INVALID_FILE_HANDLE) << c.what << ": error " << opened.lastError;
    EXPECT_EQ(files_.getFileType(opened.handle), c.kind) << c.what;
    close(opened.handle);
  }

  const FileHandle device = openOrFail(folder_->deviceName(), READ_WRITE, ALWAYS);
  EXPECT_EQ(files_.getFileType(device), platform::FILE_KIND_CHAR);
  const Seeked end = seek(device, 0, platform::SEEK_FROM_END);
  EXPECT_EQ(end.lastError, 0U) << "a device seeks, so only its type refuses an append";
  EXPECT_EQ(end.offset, 0U);
  // Writes to the device are accepted in full, and reading back gives nothing.
  EXPECT_EQ(write(device, "gone"), 4U);
  EXPECT_EQ(read(device, 16), "");
}

TEST_P(FileSystemContract, ADeviceHeldByAnotherOpensAllTheSame) {
  const FileHandle first = openOrFail(folder_->deviceName(), READ_WRITE, ALWAYS);
  // The second exclusive open is not refused: share modes keep no one out of the device.
  const Opened second = open(folder_->deviceName(), READ_WRITE, EXCLUSIVE, ALWAYS);
  ASSERT_NE(second.handle, INVALID_FILE_HANDLE) << "error " << second.lastError;
  EXPECT_EQ(files_.getFileType(second.handle), platform::FILE_KIND_CHAR);
  close(second.handle);
  close(first);
}

TEST_P(FileSystemContract, TellsWhetherANameLeadsToTheFileAHandleHolds) {
  folder_->write("other.txt", "o");
  folder_->makeDirectory("sub");
  const FileHandle mine = openOrFail(folder_->write("mine.txt", "m"), READ_WRITE, ALWAYS);
  // Names are compared by the file they lead to, so spellings with . and .. still match.
  EXPECT_TRUE(files_.isSameFile(mine, folder_->file("mine.txt").c_str()));
  EXPECT_TRUE(files_.isSameFile(mine, folder_->file("./mine.txt").c_str()));
  EXPECT_TRUE(files_.isSameFile(mine, folder_->file("sub/.././mine.txt").c_str()));
  // A different file, or one that does not exist, never matches.
  EXPECT_FALSE(files_.isSameFile(mine, folder_->file("other.txt").c_str()));
  EXPECT_FALSE(files_.isSameFile(mine, folder_->file("missing.txt").c_str()));
}

// ------------------------------------------------------- reading and seeking

TEST_P(FileSystemContract, ReadsInBlocksAcrossTheRefillAndGivesNothingAtTheEnd) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>('A' + i % 26);
  // CR LF straddles the first 128-byte boundary and a Ctrl-Z sits at 200; the reads must return
  // them as plain bytes.
  bytes[127] = '\r';
  bytes[128] = '\n';
  bytes[200] = '\x1A';
  const FileHandle file = openOrFail(folder_->write("in.txt", bytes));
  // The 300 bytes come back as 128, 128 and 44.
  EXPECT_EQ(read(file, 128), bytes.substr(0, 128));
  EXPECT_EQ(read(file, 128), bytes.substr(128, 128));
  EXPECT_EQ(read(file, 128), bytes.substr(256));
  EXPECT_EQ(read(file, 128), "");
  EXPECT_EQ(read(file, 128), "") << "the end stays the end";

  // The reader refills from the offset of its next unread byte.
  EXPECT_EQ(seek(file, 127, platform::SEEK_FROM_BEGIN).offset, 127U);
  // Bytes 127 to 254, leaving the pointer at 127 + 128 = 255.
  EXPECT_EQ(read(file, 128), bytes.substr(127, 128));
  EXPECT_EQ(seek(file, 0, FROM_CURRENT).offset, 255U);
}

TEST_P(FileSystemContract, ReadsAnEmptyFileAsTheEndAtOnce) {
  const FileHandle file = openOrFail(folder_->write("empty.txt", ""));
  // An empty file reads as the end at once, without error.
  EXPECT_EQ(seek(file, 0, platform::SEEK_FROM_BEGIN).offset, 0U);
  EXPECT_EQ(read(file, 128), "");
}

TEST_P(FileSystemContract, SeeksFromEachOriginWithAll64Bits) {
  const FileHandle file = openOrFail(folder_->write("ten.txt", "0123456789"), READ_WRITE, ALWAYS);
  // Walk: read 4, seek to 8 and read "89"; the end is 10, and 3 back from 10 is 7, so "789"
  // follows.
  EXPECT_EQ(read(file, 4), "0123");
  EXPECT_EQ(seek(file, 8, platform::SEEK_FROM_BEGIN).offset, 8U);
  EXPECT_EQ(read(file, 16), "89");
  EXPECT_EQ(read(file, 16), "");
  EXPECT_EQ(seek(file, 0, platform::SEEK_FROM_END).offset, 10U);
  EXPECT_EQ(seek(file, -3, FROM_CURRENT).offset, 7U);
  EXPECT_EQ(read(file, 16), "789");
  // 5 × 2^30 + 7 = 5368709127, beyond 32 bits; the offset must come back whole.
  constexpr std::int64_t BEYOND_4_GIB = (std::int64_t{5} << 30) + 7;
  const Seeked far = seek(file, BEYOND_4_GIB, platform::SEEK_FROM_BEGIN);
  EXPECT_EQ(far.offset, static_cast<std::uint64_t>(BEYOND_4_GIB));
  EXPECT_EQ(far.lastError, 0U);
  EXPECT_EQ(seek(file, 0, platform::SEEK_FROM_END).offset, 10U) << "a seek alone writes nothing";

  // A seek before the start fails with NEGATIVE_SEEK and returns NO_OFFSET; an unknown origin
  // gives INVALID_PARAMETER.
  const Seeked before = seek(file, -1, platform::SEEK_FROM_BEGIN);
  EXPECT_EQ(before.offset, NO_OFFSET);
  EXPECT_EQ(before.lastError, os_error::NEGATIVE_SEEK);
  const Seeked unknown = seek(file, 0, 9);
  EXPECT_EQ(unknown.offset, NO_OFFSET);
  EXPECT_EQ(unknown.lastError, os_error::INVALID_PARAMETER);
}

// ------------------------------------------------------------------ writing

TEST_P(FileSystemContract, AWriteAfterASeekToTheEndAppends) {
  const std::string name = folder_->write("log.txt", "0123456789");
  const FileHandle file = openOrFail(name, READ_WRITE, ALWAYS);
  // The offsets add up: 10 + 2 + 2 + 0 = 14, and an empty write returns 0 with no error.
  EXPECT_EQ(seek(file, 0, platform::SEEK_FROM_END).offset, 10U);
  EXPECT_EQ(write(file, "ab"), 2U);
  EXPECT_EQ(write(file, "\r\n"), 2U);
  EXPECT_EQ(write(file, ""), 0U);
  EXPECT_EQ(seek(file, 0, FROM_CURRENT).offset, 14U);
  close(file);

  const FileHandle again = openOrFail(name, READ_WRITE, ALWAYS);
  // The reopened file still ends at 14, and 300 more bytes go after it.
  EXPECT_EQ(seek(again, 0, platform::SEEK_FROM_END).offset, 14U);
  EXPECT_EQ(write(again, std::string(300, 'z')), 300U);
  close(again);
  EXPECT_EQ(folder_->read("log.txt"), "0123456789ab\r\n" + std::string(300, 'z'));
}

TEST_P(FileSystemContract, AnAppendHandleReadsBackItsTailAndThenWritesAtTheEnd) {
  const std::string name = folder_->write("letter.txt", "Dear Sir,\nYours,\n");
  const FileHandle file = openOrFail(name, READ_WRITE, ALWAYS);
  // "Dear Sir,\n" is 10 bytes and "Yours,\n" is 7, so the end is 17, and offset 11 falls just
  // after the Y.
  EXPECT_EQ(seek(file, 0, platform::SEEK_FROM_END).offset, 17U);
  EXPECT_EQ(seek(file, 11, platform::SEEK_FROM_BEGIN).offset, 11U);
  EXPECT_EQ(read(file, 16), "ours,\n");
  EXPECT_EQ(read(file, 16), "");
  EXPECT_EQ(seek(file, 0, platform::SEEK_FROM_END).offset, 17U);
  // Back at the end after the read, the write lands after the old text.
  EXPECT_EQ(write(file, "----\n"), 5U);
  close(file);
  EXPECT_EQ(folder_->read("letter.txt"), "Dear Sir,\nYours,\n----\n");
}

TEST_P(FileSystemContract, AWriteLandsAtThePointerOrAlwaysAtTheEnd) {
  const FileHandle file = openOrFail(folder_->file("new.txt"), READ_WRITE, ALWAYS);
  // At the pointer: "abcdef", then XY at 1 gives "aXYdef", then Z at 8 leaves bytes 6 and 7 as
  // zeros. On a row that always appends, each write goes to the end instead, giving "abcdefXYZ".
  EXPECT_EQ(write(file, "abcdef"), 6U);
  EXPECT_EQ(seek(file, 1, platform::SEEK_FROM_BEGIN).offset, 1U);
  EXPECT_EQ(write(file, "XY"), 2U);
  EXPECT_EQ(seek(file, 8, platform::SEEK_FROM_BEGIN).offset, 8U);
  EXPECT_EQ(write(file, "Z"), 1U);
  close(file);
  // At the pointer, a gap left past the end reads as zeros.
  const std::string expected =
      backEnd_.writesAlwaysAppend ? "abcdefXYZ" : std::string("aXYdef\0\0Z", 9);
  EXPECT_EQ(folder_->read("new.txt"), expected);
}

TEST_P(FileSystemContract, AHandleThatIsNotOpenIsAnInvalidHandle) {
  const FileHandle closed = openOrFail(folder_->write("closed.txt", "c"));
  close(closed);
  // A handle that names no open file, and how it was obtained.
  struct Bad {
    const char* what;
    FileHandle handle;
  };
  // A number never handed out, and one that was handed out but is now closed.
  std::vector<Bad> bad = {
      {"one never handed out", 0x7FFF0000},
      {"one closed", closed},
  };
  // Only a 64-bit handle can reach past 32 bits.
  if (sizeof(FileHandle) > 4)
    bad.push_back({"one beyond 32 bits", static_cast<FileHandle>(std::uint64_t{1} << 40)});
  // On Win32, -1 is the process's own handle.
  if (!backEnd_.win32Handles) bad.push_back({"-1", FileHandle{-1}});
  // Each call on a bad handle returns its failure value and leaves INVALID_HANDLE; getFileType
  // gives FILE_KIND_UNKNOWN.
  for (const Bad& b : bad) {
    char byte = 0;
    files_.setLastError(0);
    EXPECT_FALSE(files_.closeHandle(b.handle)) << b.what;
    EXPECT_EQ(files_.getLastError(), os_error::INVALID_HANDLE) << b.what;
    files_.setLastError(0);
    EXPECT_EQ(files_.readFile(b.handle, &byte, 1), 0U) << b.what;
    EXPECT_EQ(files_.getLastError(), os_error::INVALID_HANDLE) << b.what;
    files_.setLastError(0);
    EXPECT_EQ(files_.writeFile(b.handle, &byte, 1), 0U) << b.what;
    EXPECT_EQ(files_.getLastError(), os_error::INVALID_HANDLE) << b.what;
    files_.setLastError(0);
    EXPECT_EQ(files_.getFileType(b.handle), platform::FILE_KIND_UNKNOWN) << b.what;
    EXPECT_EQ(files_.getLastError(), os_error::INVALID_HANDLE) << b.what;
    // The open of the name may be handed a closed handle's number again.
    if (b.handle != closed) {
      EXPECT_FALSE(files_.isSameFile(b.handle, folder_->file("closed.txt").c_str())) << b.what;
    }
  }
}

TEST_P(FileSystemContract, TheErrorModeAndTheLastErrorComeBackAsSet) {
  // setErrorMode returns the previous mode, so setting the old mode back must return 0x8001.
  const std::uint32_t previous = files_.setErrorMode(0x8001);
  if (!backEnd_.processWideErrorMode) {
    EXPECT_EQ(previous, 0U) << "a new file system starts at 0";
  }
  EXPECT_EQ(files_.setErrorMode(previous), 0x8001U);
  // The last error holds whatever was set, including 0.
  files_.setLastError(os_error::DISK_FULL);
  EXPECT_EQ(files_.getLastError(), os_error::DISK_FULL);
  files_.setLastError(0);
  EXPECT_EQ(files_.getLastError(), 0U);
}

// ------------------------------------------------------------------- names

/// The contract for back ends whose names follow the Win32 rules.
class Win32NamingContract : public FileSystemContract {};

TEST_P(Win32NamingContract, NamesFollowTheWin32Rules) {
  folder_->makeDirectory("dir");
  folder_->write("dir/Name.TXT", "data");
  // Every spelling must open the same four bytes and match the handle through isSameFile: other
  // case, backslashes, doubled slashes, . and .., and trailing dots and blanks.
  for (const char* same :
       {"dir/Name.TXT", "DIR\\name.txt", "/dir//name.txt", "dir/./name.txt", "dir/../dir/name.txt",
        "dir/name.txt.", "dir/name.txt  ", "\\dir\\name.txt", "Dir\\Name.txt."}) {
    const Opened opened = open(folder_->file(same), READ, SHARES_READING, EXISTING);
    ASSERT_NE(opened.handle, INVALID_FILE_HANDLE) << same << ": error " << opened.lastError;
    EXPECT_EQ(read(opened.handle, 16), "data") << same;
    EXPECT_TRUE(files_.isSameFile(opened.handle, folder_->file(same).c_str())) << same;
    close(opened.handle);
  }

  // A name the Win32 rows must refuse, and the error expected.
  struct Refused {
    std::string name;
    std::uint32_t access;
    std::uint32_t disposition;
    std::uint32_t lastError;
  };
  // Reserved characters give INVALID_NAME whether the open would create or only read; a missing
  // folder before a backslash gives PATH_NOT_FOUND.
  const Refused refused[] = {
      {"dir/\"name.txt\"", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"dir/a<b", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"dir/a>b", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"dir/a|b", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"dir/a*b", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"dir/a?b", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"dir/a\tb", READ_WRITE, ALWAYS, os_error::INVALID_NAME},
      {"\"quoted.txt\"", READ, EXISTING, os_error::INVALID_NAME},
      {"a|b.txt", READ, EXISTING, os_error::INVALID_NAME},
      {"nowhere\\missing.txt", READ, EXISTING, os_error::PATH_NOT_FOUND},
  };
  // Counted beforehand, so the open-or-create attempts can be shown to have made nothing.
  const std::size_t entriesBefore = backEnd_.entryCount(*folder_);
  for (const Refused& r : refused) {
    const Opened opened = open(folder_->file(r.name), r.access, EXCLUSIVE, r.disposition);
    EXPECT_EQ(opened.handle, INVALID_FILE_HANDLE) << r.name;
    EXPECT_EQ(opened.lastError, r.lastError) << r.name;
  }
  EXPECT_EQ(backEnd_.entryCount(*folder_), entriesBefore) << "nothing was created on the way";
}

TEST_P(Win32NamingContract, TheDeviceHasItsNameInAnyCase) {
  // The folder's device name lowered byte by byte; Win32 rows must still open it as the device.
  std::string lower = folder_->deviceName();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Left open on purpose: openOrFail recorded it, so the fixture's destructor closes it.
  const FileHandle device = openOrFail(lower, READ_WRITE, ALWAYS);
  EXPECT_EQ(files_.getFileType(device), platform::FILE_KIND_CHAR);
}

/// The back ends this binary is built with, by name.
std::string backEndName(const ::testing::TestParamInfo<FileSystemBackEnd>& param) {
  // Used as the instance suffix, so each row shows under its back end's name.
  return param.param.name;
}

// The rows are built anew on each call, once for each suite instantiated below.
std::vector<FileSystemBackEnd> everyBackEnd() {
  return {memoryBackEnd(), nativeBackEnd()};
}

std::vector<FileSystemBackEnd> backEndsWithWin32Names() {
  std::vector<FileSystemBackEnd> rows = everyBackEnd();
  // Keeps only the rows whose names follow the Win32 rules.
  std::erase_if(rows, [](const FileSystemBackEnd& row) { return !row.win32Names; });
  return rows;
}

// An empty prefix, so instances are named by the suite and the row alone.
INSTANTIATE_TEST_SUITE_P(, FileSystemContract, ::testing::ValuesIn(everyBackEnd()), backEndName);
INSTANTIATE_TEST_SUITE_P(, Win32NamingContract, ::testing::ValuesIn(backEndsWithWin32Names()),
                         backEndName);

}  // namespace
}  // namespace kestrune::testing
