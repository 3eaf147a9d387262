// Windows only: pausing and ending the process.
#pragma once

#include <string_view>

#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace kestrune::platform {

/// Writes `lines` (each ending in LF) to `file`, each line ending in CR LF.
/// False when there is no such handle or it did not take every byte.
bool writeLinesWithCrLf(HANDLE file, std::string_view lines);

/// Ends the process with ExitProcess. The console modes set at start-up
/// stay as they are: the console keeps them after the program.
class Win32Process final : public Process {
 public:
  /// `keyboard` is closed just before the process ends; `standardError`
  /// (null or invalid when there is none) receives what the run tells at
  /// its end.
  Win32Process(win32::OwnedHandle& keyboard, HANDLE standardError)
      : keyboard_(keyboard), standardError_(standardError) {}

  [[noreturn]] void exitProcess(int exitCode) override;
  /// Writes `lines` to standard error with CR LF line ends, then ends the
  /// process as exitProcess does.
  [[noreturn]] void exitProcessTelling(int exitCode, std::string_view lines) override;
  /// Sleep, which nothing interrupts.
  void sleep(std::chrono::milliseconds duration) override;

 private:
  win32::OwnedHandle& keyboard_;
  HANDLE standardError_;
};

}  // namespace kestrune::platform
