// The process itself, as one small OS-free interface: pausing it and ending
// it.
#pragma once

#include <chrono>
#include <string_view>
#include <thread>

namespace kestrune::platform {

/// The exit code of a run that cannot go on: no console to read keys from,
/// or a fatal failure.
inline constexpr int EXIT_FATAL = 255;

class Process {
 public:
  virtual ~Process() = default;
  /// Ends the process at once with `exitCode`. A terminal back end first
  /// shows the last screen and puts the terminal's modes back; the Windows
  /// console keeps the modes the run set. Never returns.
  [[noreturn]] virtual void exitProcess(int exitCode) = 0;
  /// Ends the process as exitProcess does, and once the terminal is put
  /// back writes `lines` (each ending in LF) to standard error, where the
  /// cleared screen's cursor stands when that is the terminal. The Windows
  /// back end ends each line with CR LF, and writes nothing when the
  /// process has no standard error. Never returns.
  [[noreturn]] virtual void exitProcessTelling(int exitCode, std::string_view lines) = 0;
  /// Pauses the calling thread for `duration`; no key or signal cuts the
  /// pause short. The file layer waits this way for a file another program
  /// holds.
  virtual void sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
};

}  // namespace kestrune::platform
