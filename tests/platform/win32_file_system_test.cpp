// Windows only: what only the Win32 file API shows: the program's own file,
// inheritance, the thread's last error. The file system contract holds the
// cases every back end shares.
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file_system_back_end.h"
#include "platform/win32/windows_api.h"
#include "support/temp_directory.h"

namespace kestrune::testing {

// Describes the Win32 back end with the flags the shared file system cases read. openCount ignores
// the folder and returns the whole process's handle count, so a handle left open shows as a higher
// count.
FileSystemBackEnd nativeBackEnd() {
  return {.name = "Win32",
          .make = [] { return makeNativeFolder(); },
          .win32Names = true,
          .reportsAnExistingFile = true,
          .takesEveryWin32Disposition = true,
          .aWriteSharerTakesNoLock = false,
          .writesAlwaysAppend = false,
          .win32Handles = true,
          .processWideErrorMode = true,
          .openCount =
              [](TestFolder&) {
                // If GetProcessHandleCount fails, its result is not checked and the count stays 0.
                DWORD count = 0;
                ::GetProcessHandleCount(::GetCurrentProcess(), &count);
                return static_cast<std::size_t>(count);
              },
          .entryCount = entriesOnDisk};
}

}  // namespace kestrune::testing

namespace kestrune::platform {
namespace {

constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
// A share mode of 0 lets no other open share the file while this handle lives.
constexpr DWORD EXCLUSIVE = 0;

/// What one call left behind: its result and the last-error value.
template <class Result>
struct Outcome {
  Result result;
  std::uint32_t lastError;
};

class Win32FileSystemTest : public ::testing::Test {
 protected:
  // Whatever a test left open, for example after a failed ASSERT, is closed here so no handle
  // outlives the test.
  ~Win32FileSystemTest() override {
    for (FileHandle handle : opened_) files_.closeHandle(handle);
  }

  /// Opens as the file layer does: the last error cleared before the call.
  Outcome<FileHandle> open(const std::string& name, DWORD access, DWORD share, DWORD disposition,
                           bool inherit = true) {
    // Clearing matters because a successful CreateFile can still set the last error, for example
    // OPEN_ALWAYS on a file that exists.
    files_.setLastError(0);
    const FileHandle handle =
        files_.createFile(name.c_str(), access, share, inherit, disposition, FILE_ATTRIBUTE_NORMAL);
    const std::uint32_t lastError = files_.getLastError();
    // Only valid handles are recorded for closing.
    if (handle != INVALID_FILE_HANDLE) opened_.push_back(handle);
    return {handle, lastError};
  }

  void close(FileHandle handle) {
    // The handle leaves the list before it is closed, so the destructor does not close it a second
    // time.
    std::erase(opened_, handle);
    EXPECT_TRUE(files_.closeHandle(handle));
  }

  testing::TempDirectory dir_;
  Win32FileSystem files_;
  std::vector<FileHandle> opened_;
};

TEST_F(Win32FileSystemTest, TheHandleIsInheritedOnlyWhenAsked) {
  const std::string name = dir_.write("child.txt", "");
  for (const bool inherit : {true, false}) {
    // The second exclusive open succeeds only because the first handle was closed at the end of
    // the previous pass.
    const auto opened = open(name, GENERIC_READ, EXCLUSIVE, OPEN_EXISTING, inherit);
    ASSERT_NE(opened.result, INVALID_FILE_HANDLE);
    DWORD flags = 0;
    // The FileHandle holds the raw handle value, cast back here to read its flags.
    ASSERT_NE(::GetHandleInformation(reinterpret_cast<HANDLE>(opened.result), &flags), FALSE);
    EXPECT_EQ((flags & HANDLE_FLAG_INHERIT) != 0, inherit);
    close(opened.result);
  }
}

TEST_F(Win32FileSystemTest, ThisProgramsOwnFileIsRefusedForWritingAsAccessDenied) {
  char own[MAX_PATH + 1] = {};
  ASSERT_GT(::GetModuleFileNameA(nullptr, own, MAX_PATH), 0U);
  const auto writing = open(own, READ_WRITE, EXCLUSIVE, OPEN_ALWAYS);
  // Some systems let the running program's file be opened for writing; the test then has nothing
  // to check and is skipped.
  if (writing.result != INVALID_FILE_HANDLE) GTEST_SKIP() << "this system lets it be written";
  EXPECT_EQ(writing.lastError, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
}

TEST_F(Win32FileSystemTest, TheLastErrorIsTheThreadsOwn) {
  // setLastError and getLastError work on the same per-thread value that ::GetLastError and
  // ::SetLastError read and write.
  files_.setLastError(ERROR_DISK_FULL);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  ::SetLastError(0);
  EXPECT_EQ(files_.getLastError(), 0U);
}

}  // namespace
}  // namespace kestrune::platform
