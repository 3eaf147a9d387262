// libFuzzer target for the command tail, both ways the program is given it.
// Any bytes as a Win32 command line: finding the tail never reads past the
// end of the line (the line sits in a block of exactly its size) and never
// loops; what it skips is the program name, bare or in double quotes, and
// the blanks behind it; the tail is the rest of the line byte for byte, and
// the target path is the tail without its double quotes. The same bytes cut
// at their zero bytes as POSIX arguments: the target path is the arguments
// after the program name joined by single blanks, byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/command_tail.h"
#include "fuzz_support.h"
#include "platform/posix/command_line.h"

namespace {

using kestrune::fuzz::require;
using kestrune::platform::CommandLineStyle;

constexpr char BLANK = ' ';
constexpr char QUOTE = '"';

bool isBlank(char c) {
  return c == BLANK;
}
bool isNameByte(char c) {
  return static_cast<unsigned char>(c) > 32;
}

/// A quoted name: the opening quote, no quote inside, the closing quote,
/// then blanks only. A quote never closed takes the whole line.
void requireQuotedName(std::string_view skipped, std::string_view line) {
  const std::size_t closing = line.find(QUOTE, 1);
  if (closing == std::string_view::npos) {
    require(skipped.size() == line.size());
    return;
  }
  require(skipped.size() > closing);
  for (const char c : skipped.substr(closing + 1)) require(isBlank(c));
}

/// A bare name: name bytes, then blanks only, and the name was not cut
/// short: the tail begins behind a blank or at a byte below 33.
void requireBareName(std::string_view skipped, std::string_view tail) {
  const std::size_t nameEnd = skipped.find(BLANK);
  for (const char c : skipped.substr(0, nameEnd)) require(isNameByte(c));
  if (nameEnd != std::string_view::npos)
    for (const char c : skipped.substr(nameEnd)) require(isBlank(c));
  if (!tail.empty() && isNameByte(tail.front()))
    require(!skipped.empty() && isBlank(skipped.back()));
}

void requireTail(std::string_view line, std::size_t start) {
  require(start <= line.size());
  const std::string_view skipped = line.substr(0, start);
  const std::string_view tail = line.substr(start);
  require(tail.empty() || !isBlank(tail.front()));
  if (!line.empty() && line.front() == QUOTE)
    requireQuotedName(skipped, line);
  else
    requireBareName(skipped, tail);
}

void requireWindowsTail(std::string_view line) {
  const std::size_t start = kestrune::skipProgramName(line);
  requireTail(line, start);
  require(kestrune::findCommandTail(line, CommandLineStyle::windows) == start);

  kestrune::CommandLine commandLine =
      kestrune::commandLineOf(std::string(line), CommandLineStyle::windows);
  commandLine.tailStart = start;
  const std::string tail = kestrune::commandTail(commandLine);
  require(tail == line.substr(start));
  std::string unquoted = tail;
  std::erase(unquoted, QUOTE);
  require(kestrune::targetPath(commandLine) == unquoted);
}

/// The program name, then every argument; `bytes` cut at its zero bytes.
std::vector<std::string> argumentsOf(std::string_view bytes) {
  std::vector<std::string> arguments;
  for (std::size_t start = 0;;) {
    const std::size_t end = bytes.find('\0', start);
    arguments.emplace_back(bytes.substr(start, end - start));
    if (end == std::string_view::npos) return arguments;
    start = end + 1;
  }
}

void requirePosixTail(std::string_view bytes) {
  const std::vector<std::string> arguments = argumentsOf(bytes);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  std::string joined;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    joined.append(i > 1 ? " " : "").append(arguments[i]);

  kestrune::CommandLine commandLine = kestrune::commandLineOf(
      kestrune::platform::joinArguments(static_cast<int>(arguments.size()), argv.data()),
      CommandLineStyle::posix);
  commandLine.tailStart = kestrune::findCommandTail(commandLine.text, commandLine.style);
  require(kestrune::commandTail(commandLine) == joined);
  require(kestrune::targetPath(commandLine) == joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestrune::fuzz::requireNoExit([bytes] {
    requireWindowsTail(bytes);
    requirePosixTail(bytes);
  });
  return 0;
}
