// What one run of the program is given by its platform.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace kestrune::platform {

/// How an OS hands a program its command line, and so where the target
/// path stands in it.
enum class CommandLineStyle {
  /// The whole command line, program name first (Windows). The name is
  /// skipped; double quotes, which no Windows file name can hold, are taken
  /// out of the path.
  windows,
  /// The arguments alone, joined by single blanks (POSIX): all of it is
  /// the path, quotes included.
  posix,
};

struct Services {
  Console& console;
  FileSystem& files;
  Process& process;
  /// The command line in `commandLineStyle`.
  std::string commandLine;
  CommandLineStyle commandLineStyle = CommandLineStyle::windows;
};

}  // namespace kestrune::platform
