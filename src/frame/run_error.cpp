#include "frame/run_error.h"

#include "frame/runtime.h"

namespace kestrune {

void raiseError(Runtime& runtime, std::uint8_t code) {
  if (code == 0) code = run_error::INTERNAL_ERROR;
  runtime.runError = code;
  if (code >= FATAL_FROM) runtime.process.exitProcess(EXIT_FATAL);
}

}  // namespace kestrune
