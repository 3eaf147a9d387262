// POSIX only: pausing and ending the process.
#include "platform/posix/posix_process.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kestrune::platform {

void PosixProcess::exitProcess(int exitCode) {
  if (leaveTerminal_) leaveTerminal_();
  std::exit(exitCode);
}

void PosixProcess::sleep(std::chrono::milliseconds duration) {
  // sleep_until goes back to sleep after a signal, up to the deadline.
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
}

}  // namespace kestrune::platform
