// The platform of the OS the program runs on.
#pragma once

#include <memory>
#include <string>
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

/// The command line the process was started with, as this OS hands it
/// over. Gathering it touches no console and opens nothing.
struct NativeCommandLine {
  std::string text;
  CommandLineStyle style = CommandLineStyle::windows;
};

/// The arguments `argc` and `argv` of main (POSIX), or the process's whole
/// command line (Windows).
NativeCommandLine nativeCommandLine(int argc, char** argv);

/// Writes `lines` (each ending in LF) to standard output, as they are; the
/// Windows back end ends each line with CR LF. Needs no console and opens
/// nothing. False when standard output did not take every byte.
bool writeStandardOutput(std::string_view lines);
/// The same for standard error.
bool writeStandardError(std::string_view lines);

/// Sets up the console for a run on `commandLine`. Where there is no console
/// to read keys from, tells NO_CONSOLE_MESSAGE on standard error and ends
/// the process with EXIT_FATAL.
std::unique_ptr<NativePlatform> openNativePlatform(NativeCommandLine commandLine);

}  // namespace kestrune::platform
