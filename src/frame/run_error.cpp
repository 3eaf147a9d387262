/*
 * Records a failure code and counts it; a fatal code ends the process.
 */
#include "frame/run_error.h"

namespace kestrune {

void raiseError(Failures& failures, std::uint8_t code) {
  if (code == 0) code = run_error::INTERNAL_ERROR;
  failures.runError = code;
  ++failures.recorded;
  if (code >= FATAL_FROM) failures.process.exitProcess(EXIT_FATAL);
}

}  // namespace kestrune
