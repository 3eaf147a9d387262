// Windows only: pausing and ending the process.
#include "platform/win32/win32_process.h"

#include <algorithm>
#include <limits>

namespace kestrune::platform {

void Win32Process::exitProcess(int exitCode) {
  keyboard_.reset();
  ::ExitProcess(static_cast<UINT>(exitCode));
}

void Win32Process::sleep(std::chrono::milliseconds duration) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(
      duration.count(), 0, std::numeric_limits<DWORD>::max() - 1);  // INFINITE is not a pause
  ::Sleep(static_cast<DWORD>(ms));
}

}  // namespace kestrune::platform
