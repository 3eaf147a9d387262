// Ending the process, as one small OS-free interface.
#pragma once

namespace kestrune::platform {

class Process {
 public:
  virtual ~Process() = default;
  /// Ends the process at once with `exitCode`. A terminal back end first
  /// shows the last screen and puts the terminal's modes back; the Windows
  /// console keeps the modes the run set. Never returns.
  [[noreturn]] virtual void exitProcess(int exitCode) = 0;
};

}  // namespace kestrune::platform
