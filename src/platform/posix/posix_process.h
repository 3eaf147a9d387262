// POSIX only: ending the process.
#pragma once

#include <functional>

#include "platform/process.h"

namespace kestrune::platform {

class PosixProcess final : public Process {
 public:
  /// `leaveTerminal` runs before the process ends: it shows the last picture
  /// and puts the terminal back as it was found.
  explicit PosixProcess(std::function<void()> leaveTerminal)
      : leaveTerminal_(std::move(leaveTerminal)) {}

  /// Leaves the terminal, then ends the process with `exitCode`.
  [[noreturn]] void exitProcess(int exitCode) override;
  /// Leaves the terminal, writes `lines` to standard error, then ends the
  /// process with `exitCode`.
  [[noreturn]] void exitProcessTelling(int exitCode, std::string_view lines) override;
  /// The terminal went away: leaves it, then ends the process as SIGHUP's
  /// default action does, even when SIGHUP was ignored from the start.
  [[noreturn]] void endByHangUp();

 private:
  std::function<void()> leaveTerminal_;
};

}  // namespace kestrune::platform
