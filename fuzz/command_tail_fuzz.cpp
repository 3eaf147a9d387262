// libFuzzer target for the command tail: any bytes as the Win32 command
// line. Finding the tail never reads past the end of the line (the line sits
// in a block of exactly its size) and never loops; what it skips is the
// program name, bare or in double quotes, and the blanks behind it, and the
// tail is the rest of the line byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/command_tail.h"
#include "fuzz_support.h"

namespace {

using kestrune::fuzz::require;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::size_t start = kestrune::skipProgramName(line);
  requireTail(line, start);

  kestrune::fuzz::NoFiles files;
  kestrune::fuzz::ConsoleRun run(1, 1, files, std::string(line));
  run.runtime.commandTailStart = start;
  require(kestrune::commandTail(run.runtime) == line.substr(start));
  return 0;
}
