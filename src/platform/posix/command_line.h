// POSIX only: the command tail of a run, made from the argument vector.
#pragma once

#include <string>

namespace kestrune::platform {

/// The arguments after the program name, joined by single blanks, byte for
/// byte: `kestrune " a.txt"` gives " a.txt", `kestrune my notes.txt` gives
/// "my notes.txt". No argument gives the empty text; the program name never
/// takes part. A null argument counts as an empty one.
std::string joinArguments(int argc, const char* const* argv);

}  // namespace kestrune::platform
