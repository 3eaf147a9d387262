/*
 * Finds where the target path starts in the command line and copies it out, taking out double
 * quotes on Windows-style lines. findCommandTail's position is what CommandLine::tailStart holds,
 * which commandTail and targetPath read; a failed allocation gives an empty text instead of an
 * exception.
 */
#include "frame/command_tail.h"

#include <new>

#include "frame/unreachable.h"

namespace kestrune {

namespace {

constexpr char BLANK = ' ';
constexpr char QUOTE = '"';

std::size_t skipBlanks(std::string_view line, std::size_t position) {
  while (position < line.size() && line[position] == BLANK) ++position;
  return position;
}

bool isNameByte(char c) {
  // The cast to unsigned makes bytes of 128 and above name bytes, while blanks and control bytes
  // end the name.
  return static_cast<unsigned char>(c) > 32;
}

}  // namespace

std::size_t skipProgramName(std::string_view commandLine) {
  if (commandLine.empty()) return 0;
  if (commandLine.front() == QUOTE) {
    const std::size_t closing = commandLine.find(QUOTE, 1);
    if (closing == std::string_view::npos) return commandLine.size();
    // Example: `"C:\k k\k.exe" notes.txt` gives the position of `n`; the quotes keep the inner
    // blank inside the name.
    return skipBlanks(commandLine, closing + 1);
  }
  // A line that starts with a blank skips only those blanks; no name is skipped after them.
  if (commandLine.front() == BLANK) return skipBlanks(commandLine, 0);
  std::size_t position = 0;
  while (position < commandLine.size() && isNameByte(commandLine[position])) ++position;
  return skipBlanks(commandLine, position);
}

std::size_t findCommandTail(std::string_view commandLine, platform::CommandLineStyle style) {
  switch (style) {
    case platform::CommandLineStyle::windows:
      return skipProgramName(commandLine);
    case platform::CommandLineStyle::posix:
      // A POSIX-style line is taken whole as the tail.
      return 0;
  }
  KESTRUNE_UNREACHABLE("cannot happen: every command line style is named above");
}

Text commandTail(const CommandLine& line) {
  if (line.tailStart >= line.text.size()) return {};
  // A tail that cannot be copied is no tail: the open then names no file.
  try {
    return line.text.substr(line.tailStart);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

Text removeQuotes(std::string_view path) {
  try {
    Text name;
    name.reserve(path.size());
    for (const char c : path)
      if (c != QUOTE) name.push_back(c);
    return name;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

Text targetPath(const CommandLine& line) {
  switch (line.style) {
    case platform::CommandLineStyle::windows:
      return removeQuotes(commandTail(line));
    case platform::CommandLineStyle::posix:
      return commandTail(line);
  }
  KESTRUNE_UNREACHABLE("cannot happen: every command line style is named above");
}

}  // namespace kestrune
