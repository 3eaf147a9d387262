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

bool writeLinesWithCrLf(HANDLE file, std::string_view lines) {
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return false;
  std::string text;
  for (const char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  DWORD written = 0;
  return ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
         written == text.size();
}

void Win32Process::exitProcessTelling(int exitCode, std::string_view lines) {
  // A console handle shows the lines from its cursor, left in the top-left
  // cell by the cleared screen; a file or pipe just takes them.
  if (!lines.empty()) writeLinesWithCrLf(standardError_, lines);
  exitProcess(exitCode);
}

void Win32Process::sleep(std::chrono::milliseconds duration) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(
      duration.count(), 0, std::numeric_limits<DWORD>::max() - 1);  // INFINITE is not a pause
  ::Sleep(static_cast<DWORD>(ms));
}

}  // namespace kestrune::platform
