// The US keyboard layout, in one place: which key gives which character,
// with and without Shift. The terminal's key decoder, the CapsLock
// correction of key polling and the typing of the tests all read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune::platform {

/// A digit or punctuation key: its scan code and the characters it gives
/// without and with Shift.
struct UsSymbolKey {
  std::uint8_t scanCode;
  std::uint8_t unshifted;
  std::uint8_t shifted;
};

/// The digit and punctuation keys, in scan code order.
inline constexpr std::array<UsSymbolKey, 21> US_SYMBOL_KEYS = {{
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x1A, '[', '{'},  {0x1B, ']', '}'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
    {0x35, '/', '?'},
}};

/// A row of letter keys, whose scan codes follow each other from the first.
struct UsLetterRow {
  std::string_view letters;
  std::uint8_t firstScanCode;

  constexpr std::uint8_t lastScanCode() const {
    return static_cast<std::uint8_t>(firstScanCode + letters.size() - 1);
  }
};

/// The three letter rows of the keyboard, top to bottom.
inline constexpr std::array<UsLetterRow, 3> US_LETTER_ROWS = {{
    {"qwertyuiop", 0x10},
    {"asdfghjkl", 0x1E},
    {"zxcvbnm", 0x2C},
}};

/// Scan codes of the keys that give a control character of their own.
inline constexpr std::uint8_t US_BACKSPACE_SCAN_CODE = 0x0E;
inline constexpr std::uint8_t US_TAB_SCAN_CODE = 0x0F;
inline constexpr std::uint8_t US_ENTER_SCAN_CODE = 0x1C;
inline constexpr std::uint8_t US_SPACE_SCAN_CODE = 0x39;

/// How a character is typed: the key, and whether Shift is held.
struct UsKeyPress {
  std::uint8_t scanCode = 0;
  bool shift = false;
  friend constexpr bool operator==(UsKeyPress, UsKeyPress) = default;
};

/// The key that types `character` on a US keyboard: a letter, digit or
/// punctuation mark (with Shift where the layout needs it), the blank,
/// Enter (13), Backspace (8) or Tab (9). Nothing for any other byte.
constexpr std::optional<UsKeyPress> usKeyPressOf(std::uint8_t character) {
  switch (character) {
    case ' ':
      return UsKeyPress{US_SPACE_SCAN_CODE, false};
    case 13:
      return UsKeyPress{US_ENTER_SCAN_CODE, false};
    case 8:
      return UsKeyPress{US_BACKSPACE_SCAN_CODE, false};
    case 9:
      return UsKeyPress{US_TAB_SCAN_CODE, false};
    default:
      break;
  }
  const bool upper = character >= 'A' && character <= 'Z';
  const auto lower = static_cast<char>(upper ? character - 'A' + 'a' : character);
  for (const UsLetterRow& row : US_LETTER_ROWS)
    if (const std::size_t at = row.letters.find(lower); at != std::string_view::npos)
      return UsKeyPress{static_cast<std::uint8_t>(row.firstScanCode + at), upper};
  for (const UsSymbolKey& key : US_SYMBOL_KEYS) {
    if (character == key.unshifted) return UsKeyPress{key.scanCode, false};
    if (character == key.shifted) return UsKeyPress{key.scanCode, true};
  }
  return std::nullopt;
}

}  // namespace kestrune::platform
