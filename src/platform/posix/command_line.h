// POSIX only: the one command line a Win32 process is given, rebuilt from
// the argument vector.
#pragma once

#include <string>

namespace kestrune::platform {

/// The program name, in double quotes when it holds a blank or a control
/// byte (or is empty), then each argument after a single blank. So both
/// `kestrune my notes.txt` and `kestrune "my notes.txt"` give the command
/// tail "my notes.txt".
std::string rebuildCommandLine(int argc, const char* const* argv);

}  // namespace kestrune::platform
