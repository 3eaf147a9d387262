// The command tail: the command line after the program name and the blanks
// behind it, byte for byte. The program takes it as the target file's path.
#pragma once

#include <cstddef>
#include <string_view>

#include "frame/basic_types.h"

namespace kestrune {

struct Runtime;

/// Where the command tail begins in `commandLine`: past a program name in
/// double quotes (and the blanks after it), past leading blanks, or past an
/// unquoted name and its blanks. A control byte after an unquoted name is
/// not skipped; a quote left open gives the end of the line.
std::size_t skipProgramName(std::string_view commandLine);

/// A copy of the command tail; empty when the program name stands alone.
Text commandTail(const Runtime& rt);

}  // namespace kestrune
