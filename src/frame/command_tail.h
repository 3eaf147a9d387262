// The command tail: the command line after the program name and the blanks
// behind it, byte for byte. The program takes it as the target file's path.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "frame/basic_types.h"
#include "platform/services.h"

namespace kestrune {

/// The command line the program was started with, and where in it the
/// target path begins.
struct CommandLine {
  Text text;
  platform::CommandLineStyle style = platform::CommandLineStyle::posix;
  std::size_t tailStart = 0;  ///< where the target path begins in `text`
};

/// A copy of `text` for a run; empty when it cannot be copied, so the run
/// names no target at all.
inline CommandLine commandLineOf(const std::string& text,
                                 platform::CommandLineStyle style) noexcept {
  CommandLine line;
  line.style = style;
  try {
    line.text = text;
  } catch (const std::bad_alloc&) {
    line.text.clear();
  }
  return line;
}

/// Where the command tail begins in `commandLine`: past a program name in
/// double quotes (and the blanks after it), past leading blanks, or past an
/// unquoted name and its blanks. A control byte after an unquoted name is
/// not skipped; a quote left open gives the end of the line.
std::size_t skipProgramName(std::string_view commandLine);

/// Where the command tail begins in a command line of `style`: behind the
/// program name of a Windows line, at the start of POSIX arguments.
std::size_t findCommandTail(std::string_view commandLine, platform::CommandLineStyle style);

/// A copy of the command tail; empty when the program name stands alone.
Text commandTail(const CommandLine& line);

/// `path` without its double quotes. A Windows file name can hold no
/// double quote, so a quoted path (`"my notes.txt"`, `"C:\a b"\c.txt`) is
/// the name without them.
Text removeQuotes(std::string_view path);

/// The path of the target file: the command tail, with its double quotes
/// taken out where file names cannot hold them (a Windows command line).
Text targetPath(const CommandLine& line);

}  // namespace kestrune
