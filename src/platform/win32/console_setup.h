// Windows only: choosing the console handles and setting the console up
// for a run.
#pragma once

#include "platform/win32/windows_api.h"

namespace kestrune::platform::win32 {

/// The handles start-up chooses. Only `screen` and `keyboard` are used
/// afterwards; the rest are kept for completeness.
struct ConsoleHandles {
  /// Standard output when it is a console, else standard error when that is
  /// one, else `consoleOutput`.
  HANDLE screen = nullptr;
  OwnedHandle keyboard;       ///< "CONIN$", even when standard input is redirected
  OwnedHandle consoleOutput;  ///< "CONOUT$", opened only when no standard handle is a console
  HANDLE stdIn = nullptr;
  HANDLE stdOut = nullptr;
  HANDLE stdErr = nullptr;
  bool stdInIsConsole = false;
  bool stdOutIsConsole = false;
};

/// Takes the standard handles, opens the console input as the keyboard and
/// chooses the screen. With standard output and standard error both
/// redirected, the screen is the console's active screen buffer ("CONOUT$",
/// read and write, shared), as a program drawing on its console expects;
/// standard error when even that cannot be opened. Changes nothing;
/// `keyboard` is not valid when the console input cannot be opened.
ConsoleHandles takeConsoleHandles();

/// Sets output mode 3 on the screen and input mode 0 on standard input, and
/// installs the control handler. Results are not looked at, and the modes
/// are not restored later.
void setConsoleModes(const ConsoleHandles& handles);

/// The console control handler: answers as isHandledControlEvent says.
BOOL WINAPI onControlEvent(DWORD controlType);

}  // namespace kestrune::platform::win32
