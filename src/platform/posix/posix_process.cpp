// POSIX only: ending the process.
#include "platform/posix/posix_process.h"

#include <cstdlib>

namespace kestrune::platform {

void PosixProcess::exitProcess(int exitCode) {
  if (leaveTerminal_) leaveTerminal_();
  std::exit(exitCode);
}

}  // namespace kestrune::platform
