/*
 * Picks one comma-separated field out of a reply line. commaField skips the blanks before each
 * field and hands the wanted one to quotedField or plainField; for any other field it asks
 * nextFieldStart where the following field begins, and it gives the empty text once the line runs
 * out.
 */
#include "numtext/reply_fields.h"

#include <cstddef>

namespace kestrune {

namespace {

constexpr char BLANK = ' ';
constexpr char COMMA = ',';
constexpr char QUOTE = '"';
constexpr std::size_t NONE = std::string_view::npos;

std::string_view quotedField(std::string_view text, std::size_t quote) {
  const std::size_t start = quote + 1;
  const std::size_t end = text.find(QUOTE, start);
  // A quote that is never closed yields the rest of the text.
  return text.substr(start, end == NONE ? NONE : end - start);
}

std::string_view plainField(std::string_view text, std::size_t start) {
  // Without a later comma, find gives npos, and npos - start still exceeds the remaining length,
  // so substr takes the field to the end of the text.
  std::string_view field = text.substr(start, text.find(COMMA, start) - start);
  const std::size_t last = field.find_last_not_of(BLANK);
  return field.substr(0, last == NONE ? 0 : last + 1);
}

/// Where the field after the one starting at `start` begins (before its
/// blanks), or NONE when there is no further field.
std::size_t nextFieldStart(std::string_view text, std::size_t start) {
  std::size_t from = start;
  // The comma search begins only after the closing quote, so commas inside quotes never split a
  // field; for ` "a,b" , c`, field 2 starts at position 8 and the blank skip then lands on "c".
  if (text[start] == QUOTE) {
    const std::size_t closing = text.find(QUOTE, start + 1);
    if (closing == NONE) return NONE;
    from = closing + 1;
  }
  const std::size_t comma = text.find(COMMA, from);
  return comma == NONE ? NONE : comma + 1;
}

}  // namespace

Text commaField(std::string_view text, int fieldNumber) {
  if (fieldNumber < 1) return {};
  std::size_t pos = 0;
  for (int field = 1;; ++field) {
    pos = text.find_first_not_of(BLANK, pos);
    if (pos == NONE) return {};
    if (field == fieldNumber) {
      if (text[pos] == QUOTE) return Text(quotedField(text, pos));
      return Text(plainField(text, pos));
    }
    pos = nextFieldStart(text, pos);
    if (pos == NONE) return {};
  }
}

Text firstField(std::string_view text) {
  return commaField(text, 1);
}

}  // namespace kestrune
