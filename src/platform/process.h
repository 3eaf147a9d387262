// Ending the process, as one small OS-free interface.
#pragma once

namespace kestrune::platform {

class Process {
 public:
  virtual ~Process() = default;
  /// Ends the process at once with `exitCode`, after the back end has put
  /// the terminal back as it found it. Never returns.
  [[noreturn]] virtual void exitProcess(int exitCode) = 0;
};

}  // namespace kestrune::platform
