// Windows only: ending the process.
#include "platform/win32/win32_process.h"

namespace kestrune::platform {

void Win32Process::exitProcess(int exitCode) {
  keyboard_.reset();
  ::ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace kestrune::platform
