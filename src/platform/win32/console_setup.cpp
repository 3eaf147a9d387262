// Windows only: choosing the console handles and setting the console up.
#include "platform/win32/console_setup.h"

#include "platform/ctrl_events.h"

namespace kestrune::platform::win32 {

namespace {

static_assert(control_event::CTRL_C == CTRL_C_EVENT &&
              control_event::CTRL_BREAK == CTRL_BREAK_EVENT &&
              control_event::CLOSE == CTRL_CLOSE_EVENT &&
              control_event::LOGOFF == CTRL_LOGOFF_EVENT &&
              control_event::SHUTDOWN == CTRL_SHUTDOWN_EVENT);

constexpr DWORD SCREEN_MODE = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
// No processed input: Ctrl+C arrives as the key of character 3. No line
// input, echo, window or mouse input either.
constexpr DWORD KEYBOARD_MODE = 0;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != FALSE;
}

OwnedHandle openConsoleInput() {
  return OwnedHandle(
      ::CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

OwnedHandle openConsoleOutput() {
  return OwnedHandle(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
}

// Where the screens go when standard output is no console.
void chooseScreenWithoutStdOut(ConsoleHandles& handles) {
  if (isConsole(handles.stdErr)) return;  // the screen is standard error already
  handles.consoleOutput = openConsoleOutput();
  if (handles.consoleOutput.valid()) handles.screen = handles.consoleOutput.get();
}

}  // namespace

ConsoleHandles takeConsoleHandles() {
  ConsoleHandles handles;
  handles.stdErr = ::GetStdHandle(STD_ERROR_HANDLE);
  handles.screen = handles.stdErr;
  handles.stdIn = ::GetStdHandle(STD_INPUT_HANDLE);
  handles.stdOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
  handles.keyboard = openConsoleInput();
  if (isConsole(handles.stdOut)) {
    handles.screen = handles.stdOut;
    handles.stdOutIsConsole = true;
  } else {
    chooseScreenWithoutStdOut(handles);
  }
  handles.stdInIsConsole = isConsole(handles.stdIn);
  return handles;
}

void setConsoleModes(const ConsoleHandles& handles) {
  ::SetConsoleMode(handles.screen, SCREEN_MODE);
  ::SetConsoleMode(handles.stdIn, KEYBOARD_MODE);
  ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

BOOL WINAPI onControlEvent(DWORD controlType) {
  return isHandledControlEvent(controlType) ? TRUE : FALSE;
}

}  // namespace kestrune::platform::win32
