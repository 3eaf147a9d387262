// Windows only: the file calls on the real Win32 file API.
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
#include "win32_temp_directory.h"

namespace kestrune::platform {
namespace {

constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD EXCLUSIVE = 0;

/// What one call left behind: its result and the last-error value.
template <class Result>
struct Outcome {
  Result result;
  std::uint32_t lastError;
};

class Win32FileSystemTest : public ::testing::Test {
 protected:
  ~Win32FileSystemTest() override {
    for (FileHandle handle : opened_) files_.closeHandle(handle);
  }

  /// Opens as the file layer does: the last error cleared before the call.
  Outcome<FileHandle> open(const std::string& name, DWORD access, DWORD share, DWORD disposition,
                           bool inherit = true) {
    files_.setLastError(0);
    const FileHandle handle =
        files_.createFile(name.c_str(), access, share, inherit, disposition, FILE_ATTRIBUTE_NORMAL);
    const std::uint32_t lastError = files_.getLastError();
    if (handle != INVALID_FILE_HANDLE) opened_.push_back(handle);
    return {handle, lastError};
  }

  void close(FileHandle handle) {
    std::erase(opened_, handle);
    EXPECT_TRUE(files_.closeHandle(handle));
  }

  Outcome<std::uint64_t> seek(FileHandle handle, std::int64_t distance, DWORD method) {
    files_.setLastError(0);
    const std::uint64_t offset = files_.setFilePointer(handle, distance, method);
    return {offset, files_.getLastError()};
  }

  testing::Win32TempDirectory dir_;
  Win32FileSystem files_;
  std::vector<FileHandle> opened_;
};

struct RefusedOpen {
  const char* what;
  const char* name;  ///< inside the test directory
  std::uint32_t lastError;
};

TEST_F(Win32FileSystemTest, RefusedOpensReportTheWin32Code) {
  const RefusedOpen cases[] = {
      {"missing file", "missing.txt", ERROR_FILE_NOT_FOUND},
      {"missing directory", "nowhere\\missing.txt", ERROR_PATH_NOT_FOUND},
      {"name in quotes", "\"quoted.txt\"", ERROR_INVALID_NAME},
  };
  for (const RefusedOpen& c : cases) {
    const auto opened = open(dir_.file(c.name), GENERIC_READ, EXCLUSIVE, OPEN_EXISTING);
    EXPECT_EQ(opened.result, INVALID_FILE_HANDLE) << c.what;
    EXPECT_EQ(opened.lastError, c.lastError) << c.what;
  }
}

TEST_F(Win32FileSystemTest, AnExclusiveOpenRefusesEveryOtherOpenerUntilClosed) {
  const std::string name = dir_.write("held.txt", "x");
  const auto first = open(name, READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  ASSERT_NE(first.result, INVALID_FILE_HANDLE);

  const auto exclusive = open(name, GENERIC_READ, EXCLUSIVE, OPEN_EXISTING);
  EXPECT_EQ(exclusive.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(exclusive.lastError, ERROR_SHARING_VIOLATION);
  const auto sharing = open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_EQ(sharing.lastError, ERROR_SHARING_VIOLATION);

  close(first.result);
  EXPECT_NE(open(name, GENERIC_READ, EXCLUSIVE, OPEN_EXISTING).result, INVALID_FILE_HANDLE);
}

TEST_F(Win32FileSystemTest, OpenAlwaysCreatesAMissingFileEmpty) {
  const auto created = open(dir_.file("new.txt"), READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  ASSERT_NE(created.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(created.lastError, 0U);
  EXPECT_EQ(seek(created.result, 0, FILE_END).result, 0U);
  close(created.result);
  EXPECT_EQ(dir_.read("new.txt"), "");
}

TEST_F(Win32FileSystemTest, OpenAlwaysOnAnExistingFileSucceedsWithAlreadyExistsSet) {
  const auto opened = open(dir_.write("old.txt", "kept"), READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  EXPECT_NE(opened.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(opened.lastError, ERROR_ALREADY_EXISTS);
}

TEST_F(Win32FileSystemTest, AppendingWritesAfterTheLastByte) {
  const auto opened = open(dir_.write("log.txt", "0123456789"), READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  ASSERT_NE(opened.result, INVALID_FILE_HANDLE);
  const auto end = seek(opened.result, 0, FILE_END);
  EXPECT_EQ(end.result, 10U);
  EXPECT_EQ(end.lastError, 0U);

  files_.setLastError(0);
  EXPECT_EQ(files_.writeFile(opened.result, "ab", 2), 2U);
  EXPECT_EQ(files_.writeFile(opened.result, "\r\n", 2), 2U);
  EXPECT_EQ(files_.getLastError(), 0U);
  close(opened.result);
  EXPECT_EQ(dir_.read("log.txt"), "0123456789ab\r\n");
}

TEST_F(Win32FileSystemTest, ReadingGivesTheBytesThenZeroAtTheEnd) {
  const auto opened =
      open(dir_.write("in.txt", "hello\x1A rest"), GENERIC_READ, EXCLUSIVE, OPEN_EXISTING);
  ASSERT_NE(opened.result, INVALID_FILE_HANDLE);
  char buffer[128] = {};
  files_.setLastError(0);
  EXPECT_EQ(files_.readFile(opened.result, buffer, 4), 4U);
  EXPECT_EQ(std::string(buffer, 4), "hell");
  EXPECT_EQ(files_.readFile(opened.result, buffer, sizeof buffer), 7U);
  EXPECT_EQ(std::string(buffer, 7), "o\x1A rest");
  EXPECT_EQ(files_.readFile(opened.result, buffer, sizeof buffer), 0U);
  EXPECT_EQ(files_.getLastError(), 0U);
}

TEST_F(Win32FileSystemTest, TheFilePointerCarriesAll64Bits) {
  const auto opened = open(dir_.write("big.txt", "0123456789"), READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  ASSERT_NE(opened.result, INVALID_FILE_HANDLE);
  constexpr std::int64_t BEYOND_4_GIB = (std::int64_t{5} << 30) + 7;
  const auto distant = seek(opened.result, BEYOND_4_GIB, FILE_BEGIN);
  EXPECT_EQ(distant.result, static_cast<std::uint64_t>(BEYOND_4_GIB));
  EXPECT_EQ(distant.lastError, 0U);
  // Moving the pointer writes nothing: the end is where it was.
  EXPECT_EQ(seek(opened.result, 0, FILE_END).result, 10U);
  EXPECT_EQ(seek(opened.result, 3, FILE_BEGIN).result, 3U);
}

TEST_F(Win32FileSystemTest, ASeekBeforeTheStartFails) {
  const auto opened = open(dir_.write("short.txt", "abc"), GENERIC_READ, EXCLUSIVE, OPEN_EXISTING);
  ASSERT_NE(opened.result, INVALID_FILE_HANDLE);
  const auto before = seek(opened.result, -1, FILE_BEGIN);
  EXPECT_EQ(before.result, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(before.lastError, ERROR_NEGATIVE_SEEK);
}

TEST_F(Win32FileSystemTest, FileTypeTellsADiskFileFromADevice) {
  const auto file = open(dir_.write("disk.txt", ""), GENERIC_READ, EXCLUSIVE, OPEN_EXISTING);
  ASSERT_NE(file.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(files_.getFileType(file.result), static_cast<std::uint32_t>(FILE_TYPE_DISK));

  const auto device = open("NUL", READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  ASSERT_NE(device.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(files_.getFileType(device.result), static_cast<std::uint32_t>(FILE_TYPE_CHAR));
}

TEST_F(Win32FileSystemTest, TheHandleIsInheritedOnlyWhenAsked) {
  const std::string name = dir_.write("child.txt", "");
  for (const bool inherit : {true, false}) {
    const auto opened = open(name, GENERIC_READ, EXCLUSIVE, OPEN_EXISTING, inherit);
    ASSERT_NE(opened.result, INVALID_FILE_HANDLE);
    DWORD flags = 0;
    ASSERT_NE(::GetHandleInformation(reinterpret_cast<HANDLE>(opened.result), &flags), FALSE);
    EXPECT_EQ((flags & HANDLE_FLAG_INHERIT) != 0, inherit);
    close(opened.result);
  }
}

TEST_F(Win32FileSystemTest, SetErrorModeGivesBackThePreviousMode) {
  constexpr std::uint32_t QUIET = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
  const std::uint32_t previous = files_.setErrorMode(QUIET);
  EXPECT_EQ(files_.setErrorMode(previous), QUIET);
}

TEST_F(Win32FileSystemTest, TheLastErrorIsTheThreadsOwn) {
  files_.setLastError(ERROR_DISK_FULL);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  ::SetLastError(0);
  EXPECT_EQ(files_.getLastError(), 0U);
}

}  // namespace
}  // namespace kestrune::platform
