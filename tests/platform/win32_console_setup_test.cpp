// Windows only: which handle start-up chooses as the screen, for each way
// standard output and standard error can be redirected, and the control
// handler it installs. The standard handles are swapped for the test's own
// and put back afterwards. Needs a console: without one every test is
// skipped.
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

// The control handler start-up installs: Ctrl+C, Ctrl+Break and close are
// handled, so none of them ends a run; logoff, shutdown and anything else
// pass on to the next handler.
class ControlHandler : public ScreenChoice {};

TEST_F(ControlHandler, StartUpInstallsTheHandlerThatKeepsTheRunGoing) {
  win32::ConsoleHandles handles;
  handles.screen = console_.get();  // the test's own buffer: the real console keeps its modes
  handles.stdIn = file_.get();
  win32::setConsoleModes(handles);
  EXPECT_NE(::SetConsoleCtrlHandler(win32::onControlEvent, FALSE), FALSE)
      << "only an installed handler can be removed";

  struct Event {
    const char* name;
    DWORD type;
    BOOL handled;
  };
  const Event events[] = {
      {"Ctrl+C", CTRL_C_EVENT, TRUE},           {"Ctrl+Break", CTRL_BREAK_EVENT, TRUE},
      {"close", CTRL_CLOSE_EVENT, TRUE},        {"logoff", CTRL_LOGOFF_EVENT, FALSE},
      {"shutdown", CTRL_SHUTDOWN_EVENT, FALSE}, {"unknown", 3, FALSE}};
  for (const Event& event : events)
    EXPECT_EQ(win32::onControlEvent(event.type), event.handled) << event.name;
}

}  // namespace
}  // namespace kestrune::platform
