// Single keys from the console input queue, without line editing. pollKey
// looks once and never waits; waitChar waits for a key that has a character.
// Only key presses count: releases, mouse, focus, menu and resize events and
// modifier keys pressed alone are removed from the queue and never reported.
#pragma once

#include <array>
#include <cstdint>

#include "frame/basic_types.h"

namespace kestrune {

struct Runtime;

/// How a key is reported: not at all, as one character, or as 0 and its scan code.
enum class KeyKind : std::uint8_t { none, one, two };

/// The key at the front of the input queue, as peekKey sees it.
struct KeyCode {
  KeyKind kind = KeyKind::none;
  std::uint8_t character = 0;  ///< the character, for KeyKind::one
  std::uint8_t scanCode = 0;   ///< the key's scan code; the second byte for KeyKind::two
};

/// Scan codes of the modifier and lock keys: Ctrl, left Shift, right Shift,
/// Alt, CapsLock, NumLock, ScrollLock.
inline constexpr std::array<std::uint8_t, 7> MODIFIER_SCAN_CODES = {0x1D, 0x2A, 0x36, 0x38,
                                                                    0x3A, 0x45, 0x46};

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

/// The three letter rows of the keyboard; Alt with one of these keys is
/// reported as 0 and its scan code.
inline constexpr std::array<ScanRange, 3> ALT_LETTER_RANGES = {
    ScanRange{0x10, 0x19}, ScanRange{0x1E, 0x26}, ScanRange{0x2C, 0x32}};

struct CapsLockRow {
  std::uint8_t scanCode;
  std::uint8_t unshifted;
  std::uint8_t shifted;
};

/// The digit and punctuation keys of the US layout, which CapsLock must not shift.
inline constexpr std::array<CapsLockRow, 21> CAPS_LOCK_TABLE = {{
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'},
    {0x06, '5', '%'}, {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'},
    {0x0A, '9', '('}, {0x0B, '0', ')'}, {0x0C, '-', '_'},  {0x0D, '=', '+'},
    {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
    {0x35, '/', '?'},
}};

/// The scan code of the Esc key.
inline constexpr std::uint8_t ESC_SCAN_CODE = 0x01;

/// Looks at the input queue without waiting. Events that give no key are
/// removed; the key reported stays queued. An empty or unreadable queue
/// gives KeyKind::none.
KeyCode peekKey(Runtime& rt);

/// Removes the first event of the input queue, if there is one.
void takeEvent(Runtime& rt);

/// Looks once without waiting and removes the key it reports: empty when no
/// key waits, one byte for a character key, or 0 and the scan code for a key
/// without a character.
Text pollKey(Runtime& rt);

/// Waits for a key with a character (never 0), pausing 1 ms before every look
/// at the queue. Keys without a character are removed and ignored.
std::uint8_t waitChar(Runtime& rt);

/// Undoes the shift that CapsLock puts on digit and punctuation keys, so
/// they give what Shift alone says; with CapsLock on, Esc gives 27.
/// Letters and every other key pass unchanged.
std::uint8_t capsLockFix(std::uint8_t character, std::uint8_t scanCode,
                         std::uint32_t controlKeyState);

}  // namespace kestrune
