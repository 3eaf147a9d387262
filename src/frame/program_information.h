// What the program tells about itself instead of running: its usage and its
// version, asked for by a command tail of exactly "--help" or "--version"
// (and "/?" on a Windows command line). Every other tail is the target path.
#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"

namespace kestrune {

/// The usage: what the program does, how it is started, where the list is
/// and how it reads, the exit statuses and where the manual is.
extern const std::string_view USAGE_TEXT;
/// "kestrune" and the version of the build.
extern const std::string_view VERSION_TEXT;
/// Told on standard error when standard output did not take the text.
inline constexpr std::string_view OUTPUT_FAILED_MESSAGE =
    "kestrune: standard output could not be written\n";
/// The exit code when standard output did not take the text.
inline constexpr int EXIT_OUTPUT_FAILED = 1;

/// The text `commandLine` (in `style`) asks for instead of a run: the usage
/// for a command tail of exactly "--help", or "/?" on a Windows command
/// line; the version for exactly "--version". Empty for every other command
/// line: its tail names the target, so `./--help` names a file.
std::string_view informationAskedFor(std::string_view commandLine,
                                     platform::CommandLineStyle style);

/// Writes `information` to standard output without a console and gives the
/// exit code: 0, or EXIT_OUTPUT_FAILED, with OUTPUT_FAILED_MESSAGE on
/// standard error, when not all of it was taken. Opens no file.
int tellInformation(std::string_view information);

}  // namespace kestrune
