// POSIX only: the command tail from the argument vector.
#include "platform/posix/command_line.h"

namespace kestrune::platform {

std::string joinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    if (argv[i] != nullptr) tail.append(argv[i]);
  }
  return tail;
}

}  // namespace kestrune::platform
