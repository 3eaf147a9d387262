// POSIX only: ending the process.
#include "platform/posix/posix_process.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "platform/posix/retry_after_signal.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/write_all.h"

namespace kestrune::platform {

namespace {

/// Writes `lines`, each ending in LF, to `fd`. A file, or a terminal that
/// makes each LF CR LF itself, takes them as they are; a terminal that adds
/// no CR is sent CR LF, so each line reaches it ending in exactly CR LF.
/// Stops at the first write that fails: there is nothing else to tell it by.
void writeLines(int fd, std::string_view lines) {
  if (lines.empty()) return;
  termios modes{};
  const bool addsNoCr =
      retryAfterSignal(-1, ::tcgetattr, fd, &modes) == 0 && !addsCrBeforeLf(modes);
  if (!addsNoCr) {
    writeAll(fd, lines);
    return;
  }
  while (!lines.empty()) {
    const std::size_t lineEnd = lines.find('\n');
    const std::string_view text = lines.substr(0, lineEnd);
    if (writeAll(fd, text).written != text.size()) return;
    if (lineEnd == std::string_view::npos) return;
    if (writeAll(fd, "\r\n").written != 2) return;
    lines.remove_prefix(lineEnd + 1);
  }
}

}  // namespace

void PosixProcess::exitProcess(int exitCode) {
  if (leaveTerminal_) leaveTerminal_();
  std::exit(exitCode);
}

void PosixProcess::exitProcessTelling(int exitCode, std::string_view lines) {
  if (leaveTerminal_) leaveTerminal_();
  // Standard error is always open (start-up puts the null device on a
  // closed one). Its modes are read now, after the terminal is put back:
  // they are the ones these lines pass through.
  writeLines(STDERR_FILENO, lines);
  std::exit(exitCode);
}

void PosixProcess::endByHangUp() {
  if (leaveTerminal_) leaveTerminal_();
  struct sigaction hangUp {};
  hangUp.sa_handler = SIG_DFL;
  sigemptyset(&hangUp.sa_mask);
  ::sigaction(SIGHUP, &hangUp, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGHUP);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);  // not reached: SIGHUP's default action ends the process
}

}  // namespace kestrune::platform
