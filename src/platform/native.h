// The platform of the OS the program runs on.
#pragma once

#include <memory>
#include <string_view>

#include "platform/services.h"

namespace kestrune::platform {

/// The console, file system and process of this OS, with the console set up
/// for a run. Owns what it set up and puts it back when the process ends.
class NativePlatform {
 public:
  virtual ~NativePlatform() = default;
  virtual Services& services() = 0;
};

/// What a run with no console to read keys from tells on standard error.
inline constexpr std::string_view NO_CONSOLE_MESSAGE = "kestrune: no console to read keys from\n";

/// Sets up the console for a run and gathers the command line. Where there
/// is no console to read keys from, tells NO_CONSOLE_MESSAGE on standard
/// error and ends the process with EXIT_FATAL.
std::unique_ptr<NativePlatform> openNativePlatform(int argc, char** argv);

}  // namespace kestrune::platform
