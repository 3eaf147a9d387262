// Windows only: pausing and ending the process.
#pragma once

#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace kestrune::platform {

/// Ends the process with ExitProcess. The console modes set at start-up
/// stay as they are: the console keeps them after the program.
class Win32Process final : public Process {
 public:
  /// `keyboard` is closed just before the process ends.
  explicit Win32Process(win32::OwnedHandle& keyboard) : keyboard_(keyboard) {}

  [[noreturn]] void exitProcess(int exitCode) override;
  /// Sleep, which nothing interrupts.
  void sleep(std::chrono::milliseconds duration) override;

 private:
  win32::OwnedHandle& keyboard_;
};

}  // namespace kestrune::platform
