/*
 * Turns console input events into keys. keyOfEvent skips everything but key presses, and
 * keyOfPress sorts a press into one character, a 0 and scan-code pair, or nothing for a lone
 * modifier. peekKey removes events that give no key and leaves the reported one queued, so pollKey
 * and waitChar call takeEvent themselves once they accept it. waitChar sleeps in the OS only when
 * peekKey finds nothing.
 */
#include "console/key_polling.h"

#include <algorithm>
#include <optional>

#include "console/screen_context.h"
#include "frame/unreachable.h"
#include "platform/console.h"
#include "platform/us_keyboard.h"

namespace kestrune {

namespace {

// Either Alt key counts; with a letter it makes the key report 0 and its scan code.
constexpr std::uint32_t ALT_HELD = platform::KEY_STATE_RIGHT_ALT | platform::KEY_STATE_LEFT_ALT;
constexpr std::uint8_t ESC_CHARACTER = 27;

// A match makes keyOfPress report nothing, so peekKey removes the event.
bool isModifier(std::uint8_t scanCode) {
  return std::ranges::find(MODIFIER_SCAN_CODES, scanCode) != MODIFIER_SCAN_CODES.end();
}

// The three letter rows of the keyboard.
bool isAltLetter(std::uint8_t scanCode) {
  return std::ranges::any_of(
      platform::US_LETTER_ROWS, [scanCode](const platform::UsLetterRow& row) {
        return scanCode >= row.firstScanCode && scanCode <= row.lastScanCode();
      });
}

// The digit and punctuation keys, which CapsLock must not shift.
const platform::UsSymbolKey* capsLockRow(std::uint8_t scanCode) {
  const auto* row =
      std::ranges::find(platform::US_SYMBOL_KEYS, scanCode, &platform::UsSymbolKey::scanCode);
  return row == platform::US_SYMBOL_KEYS.end() ? nullptr : row;
}

KeyCode oneCharacter(std::uint8_t character, std::uint8_t scanCode) {
  return {KeyKind::one, character, scanCode};
}

KeyCode twoCharacters(std::uint8_t scanCode) {
  return {KeyKind::two, 0, scanCode};
}

// The key a pressed key's event reports, or nothing for a modifier alone.
std::optional<KeyCode> keyOfPress(const platform::KeyEventRecord& key) {
  const auto scanCode = static_cast<std::uint8_t>(key.virtualScanCode & 0xFF);
  const std::uint32_t state = key.controlKeyState;
  if (key.character != 0) {
    // Alt with a letter is a command key, whatever character the console made of it.
    if ((state & ALT_HELD) != 0 && isAltLetter(scanCode)) return twoCharacters(scanCode);
    return oneCharacter(capsLockFix(key.character, scanCode, state), scanCode);
  }
  // Esc without a character still goes through capsLockFix; without CapsLock its character stays
  // 0, which waitChar then discards.
  if (scanCode == ESC_SCAN_CODE) return oneCharacter(capsLockFix(0, scanCode, state), scanCode);
  if (isModifier(scanCode)) return std::nullopt;
  return twoCharacters(scanCode);
}

// The key an input event reports, or nothing for an event that is only skipped.
std::optional<KeyCode> keyOfEvent(const platform::InputRecord& record) {
  if (record.eventType != platform::InputEventType::key) return std::nullopt;
  if (!record.key.keyDown) return std::nullopt;
  return keyOfPress(record.key);
}

}  // namespace

std::uint8_t capsLockFix(std::uint8_t character, std::uint8_t scanCode,
                         std::uint32_t controlKeyState) {
  if ((controlKeyState & platform::KEY_STATE_CAPS_LOCK) == 0) return character;
  const platform::UsSymbolKey* row = capsLockRow(scanCode);
  if (row == nullptr) return scanCode == ESC_SCAN_CODE ? ESC_CHARACTER : character;
  // Example: with CapsLock and Shift, a character equal to the row's unshifted one becomes its
  // shifted one; without Shift a shifted one goes back to unshifted; other characters pass.
  if ((controlKeyState & platform::KEY_STATE_SHIFT) != 0)
    return character == row->unshifted ? row->shifted : character;
  return character == row->shifted ? row->unshifted : character;
}

KeyCode peekKey(ScreenContext& screen) {
  platform::InputRecord record;
  // Each event that gives no key is taken and the loop looks again; a false peekInput ends the
  // loop with KeyKind::none.
  while (screen.console.peekInput(record)) {
    if (const std::optional<KeyCode> key = keyOfEvent(record)) return *key;
    takeEvent(screen);
  }
  return {};
}

void takeEvent(ScreenContext& screen) {
  screen.console.readInput();
}

void sleepUntilInput(ScreenContext& screen) {
  screen.console.waitForInput();
}

Text pollKey(ScreenContext& screen) {
  const KeyCode key = peekKey(screen);
  switch (key.kind) {
    case KeyKind::none:
      return {};
    case KeyKind::one:
      takeEvent(screen);
      return Text(1, static_cast<char>(key.character));
    case KeyKind::two:
      takeEvent(screen);
      // Two bytes, 0 then the scan code, built from an initializer list so the leading 0 is kept.
      return Text{'\0', static_cast<char>(key.scanCode)};
  }
  KESTRUNE_UNREACHABLE("cannot happen: every key kind is named above");
}

std::uint8_t waitChar(ScreenContext& screen) {
  for (;;) {
    const KeyCode key = peekKey(screen);
    if (key.kind == KeyKind::none) {
      sleepUntilInput(screen);
      continue;
    }
    takeEvent(screen);
    // The event is already taken, so a key with no character, or whose character is 0, is dropped
    // before looking again.
    if (key.kind == KeyKind::one && key.character != 0) return key.character;
  }
}

}  // namespace kestrune
