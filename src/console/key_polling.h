// Single keys from the console input queue, without line editing. pollKey
// looks once and never waits; waitChar waits for a key that has a character.
// Only key presses count: releases, mouse, focus, menu and resize events and
// modifier keys pressed alone are removed from the queue and never reported.
#pragma once

#include <array>
#include <cstdint>

#include "frame/basic_types.h"

namespace kestrune {

struct ScreenContext;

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

/// The scan code of the Esc key.
inline constexpr std::uint8_t ESC_SCAN_CODE = 0x01;

/// Looks at the input queue without waiting. Events that give no key are
/// removed; the key reported stays queued. An empty or unreadable queue
/// gives KeyKind::none.
KeyCode peekKey(ScreenContext& screen);

/// Removes the first event of the input queue, if there is one.
void takeEvent(ScreenContext& screen);

/// Sleeps in the OS while the input queue is empty, until a key or another
/// event arrives, the screen changes size or a signal comes; returns at once
/// when events are queued. The queue may still hold no key afterwards.
void sleepUntilInput(ScreenContext& screen);

/// Looks once without waiting and removes the key it reports: empty when no
/// key waits, one byte for a character key, or 0 and the scan code for a key
/// without a character.
Text pollKey(ScreenContext& screen);

/// Waits for a key with a character (never 0), sleeping in the OS whenever
/// the queue is empty. Keys without a character are removed and ignored.
std::uint8_t waitChar(ScreenContext& screen);

/// Undoes the shift that CapsLock puts on digit and punctuation keys, so
/// they give what Shift alone says; with CapsLock on, Esc gives 27.
/// Letters and every other key pass unchanged.
std::uint8_t capsLockFix(std::uint8_t character, std::uint8_t scanCode,
                         std::uint32_t controlKeyState);

}  // namespace kestrune
