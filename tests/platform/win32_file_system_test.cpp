// Windows only: what only the Win32 file API shows; the file system
// contract holds the cases every back end shares.
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
#include "support/temp_directory.h"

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

  testing::TempDirectory dir_;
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
      {"missing directory, backslashes", "nowhere\\missing.txt", ERROR_PATH_NOT_FOUND},
      {"name in quotes", "\"quoted.txt\"", ERROR_INVALID_NAME},
      {"name with a bar", "a|b.txt", ERROR_INVALID_NAME},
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

TEST_F(Win32FileSystemTest, OpenAlwaysOnAnExistingFileSucceedsWithAlreadyExistsSet) {
  const auto opened = open(dir_.write("old.txt", "kept"), READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  EXPECT_NE(opened.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(opened.lastError, ERROR_ALREADY_EXISTS);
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

TEST_F(Win32FileSystemTest, ThisProgramsOwnFileIsRefusedForWritingAsAccessDenied) {
  char own[MAX_PATH + 1] = {};
  ASSERT_GT(::GetModuleFileNameA(nullptr, own, MAX_PATH), 0U);
  const auto writing = open(own, READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  if (writing.result != INVALID_FILE_HANDLE) GTEST_SKIP() << "this system lets it be written";
  EXPECT_EQ(writing.lastError, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));

  // A sharing refusal by any other holder stays one.
  const std::string name = dir_.write("held.txt", "x");
  const auto holder = open(name, GENERIC_READ, EXCLUSIVE, OPEN_EXISTING);
  ASSERT_NE(holder.result, INVALID_FILE_HANDLE);
  const auto refused = open(name, READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  EXPECT_EQ(refused.result, INVALID_FILE_HANDLE);
  EXPECT_EQ(refused.lastError, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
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
