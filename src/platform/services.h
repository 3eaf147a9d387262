// What one run of the program is given by its platform.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace kestrune::platform {

struct Services {
  Console& console;
  FileSystem& files;
  Process& process;
  /// The whole command line, program name first, as the OS gives it.
  std::string commandLine;
};

}  // namespace kestrune::platform
