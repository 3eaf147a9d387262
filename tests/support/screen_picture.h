// Stretches of the in-memory console as one text, one row a line: a test
// compares a stretch with the picture it expects, so a difference shows as
// one diff of the whole stretch instead of a failure per row.
#pragma once

#include <string>
#include <vector>

#include "support/memory_console.h"

namespace kestrune::testing {

/// Rows `first` to `first + count - 1` of `console`, each without the
/// blanks at its end and followed by a newline.
inline std::string screenRows(const platform::MemoryConsole& console, int first, int count) {
  std::string shown;
  for (int y = first; y < first + count; ++y) shown += console.trimmedRowText(y) + '\n';
  return shown;
}

/// The picture a test expects of a stretch: `rows` (without the blanks at
/// their ends), each followed by a newline.
inline std::string picture(const std::vector<std::string>& rows) {
  std::string expected;
  for (const std::string& row : rows) expected += row + '\n';
  return expected;
}

}  // namespace kestrune::testing
