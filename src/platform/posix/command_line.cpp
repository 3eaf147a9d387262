// POSIX only: rebuilding the command line.
#include "platform/posix/command_line.h"

#include <algorithm>
#include <string_view>

namespace kestrune::platform {

namespace {

// An unquoted name ends at its first byte up to the blank, so such a name
// would lose its tail.
bool needsQuotes(std::string_view name) {
  return name.empty() || std::any_of(name.begin(), name.end(),
                                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

std::string rebuildCommandLine(int argc, const char* const* argv) {
  const std::string_view name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  std::string line;
  if (needsQuotes(name))
    line.append("\"").append(name).append("\"");
  else
    line.append(name);
  for (int i = 1; i < argc; ++i) line.append(" ").append(argv[i] != nullptr ? argv[i] : "");
  return line;
}

}  // namespace kestrune::platform
