#include "frame/command_tail.h"

#include "frame/runtime.h"

namespace kestrune {

namespace {

constexpr char BLANK = ' ';
constexpr char QUOTE = '"';

std::size_t skipBlanks(std::string_view line, std::size_t position) {
  while (position < line.size() && line[position] == BLANK) ++position;
  return position;
}

bool isNameByte(char c) { return static_cast<unsigned char>(c) > 32; }

}  // namespace

std::size_t skipProgramName(std::string_view commandLine) {
  if (commandLine.empty()) return 0;
  if (commandLine.front() == QUOTE) {
    const std::size_t closing = commandLine.find(QUOTE, 1);
    if (closing == std::string_view::npos) return commandLine.size();
    return skipBlanks(commandLine, closing + 1);
  }
  if (commandLine.front() == BLANK) return skipBlanks(commandLine, 0);
  std::size_t position = 0;
  while (position < commandLine.size() && isNameByte(commandLine[position])) ++position;
  return skipBlanks(commandLine, position);
}

Text commandTail(const Runtime& rt) {
  if (rt.commandTailStart >= rt.commandLine.size()) return {};
  return rt.commandLine.substr(rt.commandTailStart);
}

}  // namespace kestrune
