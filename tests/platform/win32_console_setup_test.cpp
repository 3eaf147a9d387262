// Windows only: which handle start-up chooses as the screen, for each way
// standard output and standard error can be redirected. The standard
// handles are swapped for the test's own and put back afterwards. Needs a
// console: without one every test is skipped.
#include <gtest/gtest.h>

#include "platform/win32/console_setup.h"
#include "platform/win32/windows_api.h"

namespace kestrune::platform {
namespace {

using win32::OwnedHandle;

constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != FALSE;
}

class ScreenChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    console_ = OwnedHandle(::CreateConsoleScreenBuffer(READ_WRITE, SHARE_ALL, nullptr,
                                                       CONSOLE_TEXTMODE_BUFFER, nullptr));
    if (!console_.valid()) GTEST_SKIP() << "no console to test on: run the tests in a terminal";
    // A redirected standard handle: the null device is no console.
    file_ = OwnedHandle(
        ::CreateFileA("NUL", READ_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file_.valid());
    ASSERT_FALSE(isConsole(file_.get()));
  }
  void TearDown() override {
    ::SetStdHandle(STD_OUTPUT_HANDLE, stdOut_);
    ::SetStdHandle(STD_ERROR_HANDLE, stdErr_);
  }

  win32::ConsoleHandles handlesWith(HANDLE stdOut, HANDLE stdErr) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, stdOut);
    ::SetStdHandle(STD_ERROR_HANDLE, stdErr);
    return win32::takeConsoleHandles();
  }

  HANDLE stdOut_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE stdErr_ = ::GetStdHandle(STD_ERROR_HANDLE);
  OwnedHandle console_;
  OwnedHandle file_;
};

TEST_F(ScreenChoice, StandardOutputOnTheConsoleIsTheScreen) {
  const auto handles = handlesWith(console_.get(), file_.get());
  EXPECT_EQ(handles.screen, console_.get());
  EXPECT_TRUE(handles.stdOutIsConsole);
}

TEST_F(ScreenChoice, StandardErrorIsTheScreenWhenOnlyStandardOutputIsRedirected) {
  const auto handles = handlesWith(file_.get(), console_.get());
  EXPECT_EQ(handles.screen, console_.get());
  EXPECT_FALSE(handles.consoleOutput.valid()) << "no console output opened";
}

TEST_F(ScreenChoice, ConsoleOutputIsTheScreenWhenBothAreRedirected) {
  const auto handles = handlesWith(file_.get(), file_.get());
  ASSERT_TRUE(handles.consoleOutput.valid());
  EXPECT_EQ(handles.screen, handles.consoleOutput.get());
  EXPECT_TRUE(isConsole(handles.screen));
  // Opened for reading and writing: a cell read back and written again.
  CHAR_INFO cell{};
  SMALL_RECT region{0, 0, 0, 0};
  ASSERT_NE(::ReadConsoleOutputA(handles.screen, &cell, COORD{1, 1}, COORD{0, 0}, &region), FALSE);
  EXPECT_NE(::WriteConsoleOutputA(handles.screen, &cell, COORD{1, 1}, COORD{0, 0}, &region), FALSE);
}

}  // namespace
}  // namespace kestrune::platform
