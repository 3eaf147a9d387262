// The process itself, as one small OS-free interface: pausing it and ending
// it.
#pragma once

#include <chrono>
#include <thread>

namespace kestrune::platform {

class Process {
 public:
  virtual ~Process() = default;
  /// Ends the process at once with `exitCode`. A terminal back end first
  /// shows the last screen and puts the terminal's modes back; the Windows
  /// console keeps the modes the run set. Never returns.
  [[noreturn]] virtual void exitProcess(int exitCode) = 0;
  /// Pauses the calling thread for `duration`; no key or signal cuts the
  /// pause short. The file layer waits this way for a file another program
  /// holds.
  virtual void sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
};

}  // namespace kestrune::platform
