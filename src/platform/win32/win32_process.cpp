// Windows only: pausing and ending the process.
#include "platform/win32/win32_process.h"

#include <algorithm>
#include <limits>
#include <string>

namespace kestrune::platform {

void Win32Process::exitProcess(int exitCode) {
  keyboard_.reset();
  ::ExitProcess(static_cast<UINT>(exitCode));
}

void Win32Process::exitProcessTelling(int exitCode, std::string_view lines) {
  if (!lines.empty() && standardError_ != nullptr && standardError_ != INVALID_HANDLE_VALUE) {
    std::string text;
    for (const char c : lines) {
      if (c == '\n') text += '\r';
      text += c;
    }
    // A console handle shows the lines from its cursor, left in the
    // top-left cell by the cleared screen; a file or pipe just takes them.
    DWORD written = 0;
    ::WriteFile(standardError_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  exitProcess(exitCode);
}

void Win32Process::sleep(std::chrono::milliseconds duration) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(
      duration.count(), 0, std::numeric_limits<DWORD>::max() - 1);  // INFINITE is not a pause
  ::Sleep(static_cast<DWORD>(ms));
}

}  // namespace kestrune::platform
