/*
 * Decides whether a command line asks for the usage or version text instead of a run, and writes
 * that text to standard output. informationAskedFor finds the tail with findCommandTail and
 * compares it exactly, so a trailing blank or any extra byte makes it a target path.
 */
#include "frame/program_information.h"

#include "frame/command_tail.h"
#include "platform/native.h"

namespace kestrune {

namespace {

constexpr std::string_view HELP_TAIL = "--help";
constexpr std::string_view WINDOWS_HELP_TAIL = "/?";
constexpr std::string_view VERSION_TAIL = "--version";

}  // namespace

const std::string_view USAGE_TEXT =
    "Usage: kestrune FILE\n"
    "Appends a signature block, picked from a menu, to the text file FILE.\n"
    "The menu lists the signatures in kest.cfg in the current folder: a line with\n"
    "their count, then for each a line with its description and one with its path.\n"
    "Exit status: 0 when the chosen block was appended whole or none was chosen,\n"
    "1 when a chosen block was not, 255 after a fatal failure or with no console.\n"
    "  kestrune --help      shows this text (on Windows, /? too)\n"
    "  kestrune --version   shows the version\n"
    "  kestrune ./--help    appends to the file named --help\n"
    "The manual: man kestrune (on Windows, README.txt beside kestrune.exe).\n";

// The build passes the version the project is given in CMakeLists.txt.
const std::string_view VERSION_TEXT = "kestrune " KESTRUNE_VERSION "\n";

std::string_view informationAskedFor(std::string_view commandLine,
                                     platform::CommandLineStyle style) {
  const std::string_view tail = commandLine.substr(findCommandTail(commandLine, style));
  if (tail == HELP_TAIL) return USAGE_TEXT;
  // `/?` counts only on a Windows-style line; on a POSIX-style line it names a file.
  if (tail == WINDOWS_HELP_TAIL && style == platform::CommandLineStyle::windows) return USAGE_TEXT;
  if (tail == VERSION_TAIL) return VERSION_TEXT;
  return {};
}

int tellInformation(std::string_view information) {
  // Only a full write gives 0; otherwise the fixed message goes to standard error, and its own
  // result is not looked at.
  if (platform::writeStandardOutput(information)) return 0;
  platform::writeStandardError(OUTPUT_FAILED_MESSAGE);
  return EXIT_OUTPUT_FAILED;
}

}  // namespace kestrune
