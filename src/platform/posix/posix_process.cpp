// POSIX only: ending the process.
#include "platform/posix/posix_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/posix/write_all.h"

namespace kestrune::platform {

void PosixProcess::exitProcess(int exitCode) {
  if (leaveTerminal_) leaveTerminal_();
  std::exit(exitCode);
}

void PosixProcess::exitProcessTelling(int exitCode, std::string_view lines) {
  if (leaveTerminal_) leaveTerminal_();
  // Standard error is always open (start-up puts the null device on a
  // closed one); a failed write leaves nothing else to tell it by.
  if (!lines.empty()) writeAll(STDERR_FILENO, lines);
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
