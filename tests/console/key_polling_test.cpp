/*
 * Tests key polling against the scripted console of TestScreen. Each test pushes input records
 * (presses, releases and other events) into the fake console's queue. It then checks the text or
 * key that pollKey, peekKey or waitChar gives, and how many records remain queued. Without
 * quietWhenEmpty, reaching an empty queue makes the fake throw KeysExhausted, so a test that omits
 * it also proves the code never looks past its input. The onSleep and onInputIdle hooks show
 * whether waiting uses a plain pause or the console's idle wait.
 */
#include "console/key_polling.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_contexts.h"
#include "support/test_keys.h"

namespace kestrune {
namespace {

using platform::InputEventType;
using platform::InputRecord;
using platform::KEY_STATE_CAPS_LOCK;
using platform::KEY_STATE_ENHANCED;
using platform::KEY_STATE_LEFT_ALT;
using platform::KEY_STATE_LEFT_CTRL;
using platform::KEY_STATE_RIGHT_ALT;
using platform::KEY_STATE_SHIFT;
using testing::keyDown;
using testing::KeysExhausted;
using testing::keyUp;
using testing::otherEvent;
using testing::TestScreen;

// A string literal cannot give the byte 0 or a byte above 127 as one-byte text, so the expected
// text is built from the byte.
Text oneByte(std::uint8_t c) {
  return Text(1, static_cast<char>(c));
}
// The two-byte text of a key without a character: a zero byte, then the scan code, as for F1 or
// Alt+A.
Text zeroAnd(std::uint8_t scanCode) {
  return Text{'\0', static_cast<char>(scanCode)};
}

class KeyPolling : public ::testing::Test {
 protected:
  // An empty queue simply reads as empty instead of ending the test.
  void quietWhenEmpty() { tp.console.onInputIdle({}); }
  void push(const InputRecord& record) { tp.console.pushInput(record); }
  // The release record that follows the press is an event that gives no key.
  void press(std::uint8_t character, std::uint16_t scanCode, std::uint32_t state = 0) {
    push(keyDown(character, scanCode, state));
    push(keyUp(character, scanCode, state));
  }
  std::size_t queued() const { return tp.console.queuedInputCount(); }

  TestScreen tp{80, 25};
  ScreenContext& screen = tp.screen;
};

// The onSleep hook fails the test if polling pauses; an empty queue must give empty text and a
// peek of kind none at once.
TEST_F(KeyPolling, EmptyQueueGivesEmptyTextAtOnce) {
  quietWhenEmpty();
  tp.process.onSleep = [](std::chrono::milliseconds) { FAIL() << "pollKey must never pause"; };
  EXPECT_EQ(pollKey(screen), "");
  EXPECT_EQ(peekKey(screen).kind, KeyKind::none);
}

// Four non-key events and a key release give no key, and a single poll removes all five records.
TEST_F(KeyPolling, OnePollEmptiesAQueueOfEventsThatAreNoKeys) {
  quietWhenEmpty();
  push(otherEvent(InputEventType::mouse));
  push(otherEvent(InputEventType::focus));
  push(otherEvent(InputEventType::windowBufferSize));
  push(otherEvent(InputEventType::menu));
  push(keyUp('a', 0x1E));
  EXPECT_EQ(pollKey(screen), "");
  EXPECT_EQ(queued(), 0U);
}

// Each modifier or lock key is pressed alone with character 0; its press and release are both
// consumed and nothing is reported.
TEST_F(KeyPolling, ModifierAndLockKeysAloneAreNeverReported) {
  struct Modifier {
    const char* name;
    std::uint8_t scanCode;
  };
  const Modifier modifiers[] = {{"Ctrl", 0x1D},      {"left Shift", 0x2A}, {"right Shift", 0x36},
                                {"Alt", 0x38},       {"CapsLock", 0x3A},   {"NumLock", 0x45},
                                {"ScrollLock", 0x46}};
  quietWhenEmpty();
  for (const Modifier& modifier : modifiers) {
    press(0, modifier.scanCode);
    EXPECT_EQ(pollKey(screen), "") << modifier.name;
    EXPECT_EQ(queued(), 0U) << modifier.name;
  }
}

// There is no quietWhenEmpty here, so the poll must reach 'A' behind the mouse event and the Shift
// press and release without touching an empty queue.
TEST_F(KeyPolling, SkippedEventsDoNotHideTheKeyBehindThem) {
  push(otherEvent(InputEventType::mouse));
  press(0, 0x2A, KEY_STATE_SHIFT);  // left Shift alone
  push(keyDown('A', 0x1E, KEY_STATE_SHIFT));
  EXPECT_EQ(pollKey(screen), "A");
}

// The peek drops the release in front of F1 but keeps the F1 press, so a second peek sees the same
// scan code.
TEST_F(KeyPolling, PeekLeavesTheReportedKeyQueued) {
  push(keyUp('x', 0x2D));
  push(keyDown(0, 0x3B));
  const KeyCode key = peekKey(screen);
  EXPECT_EQ(key.kind, KeyKind::two);
  EXPECT_EQ(key.scanCode, 0x3B);
  EXPECT_EQ(queued(), 1U) << "the release in front is removed, F1 stays";
  EXPECT_EQ(peekKey(screen).scanCode, 0x3B);
}

// Each poll removes just the press it reports, leaving the one behind it.
TEST_F(KeyPolling, PollRemovesOnlyTheKeyItReports) {
  push(keyDown('1', 0x02));
  push(keyDown('2', 0x03));
  EXPECT_EQ(pollKey(screen), "1");
  EXPECT_EQ(queued(), 1U);
  EXPECT_EQ(pollKey(screen), "2");
}

TEST_F(KeyPolling, TakeEventOnAnEmptyQueueDoesNothing) {
  quietWhenEmpty();
  takeEvent(screen);
  EXPECT_EQ(queued(), 0U);
}

struct KeyCase {
  const char* name;
  InputRecord event;
  Text expected;
};

// Alt with a key of the letter rows (Q 0x10 to P 0x19, A 0x1E to L 0x26, Z 0x2C to M 0x32) gives a
// zero byte and the scan code. Alt with a key just outside those rows gives its character. An Esc
// that reports 0 gives a zero byte unless CapsLock is on. Scan code 0x013B counts as 0x3B.
TEST_F(KeyPolling, KeyTextOfEachKindOfKey) {
  const KeyCase cases[] = {
      {"letter", keyDown('a', 0x1E), "a"},
      {"F1", keyDown(0, 0x3B), zeroAnd(0x3B)},
      {"F12", keyDown(0, 0x58), zeroAnd(0x58)},
      {"Up", keyDown(0, 0x48, KEY_STATE_ENHANCED), zeroAnd(0x48)},
      {"Delete", keyDown(0, 0x53, KEY_STATE_ENHANCED), zeroAnd(0x53)},
      {"Alt+A", keyDown('a', 0x1E, KEY_STATE_LEFT_ALT), zeroAnd(0x1E)},
      {"right Alt+Q", keyDown('q', 0x10, KEY_STATE_RIGHT_ALT), zeroAnd(0x10)},
      {"Alt+P, end of the top row", keyDown('p', 0x19, KEY_STATE_LEFT_ALT), zeroAnd(0x19)},
      {"Alt+L, end of the middle row", keyDown('l', 0x26, KEY_STATE_LEFT_ALT), zeroAnd(0x26)},
      {"Alt+Z", keyDown('z', 0x2C, KEY_STATE_LEFT_ALT), zeroAnd(0x2C)},
      {"Alt+M", keyDown('m', 0x32, KEY_STATE_LEFT_ALT), zeroAnd(0x32)},
      {"Alt+1, outside the letter rows", keyDown('1', 0x02, KEY_STATE_LEFT_ALT), "1"},
      {"Alt+[, just past the top row", keyDown('[', 0x1A, KEY_STATE_LEFT_ALT), "["},
      {"Alt+;, just past the middle row", keyDown(';', 0x27, KEY_STATE_LEFT_ALT), ";"},
      {"Alt+, just past the bottom row", keyDown(',', 0x33, KEY_STATE_LEFT_ALT), ","},
      {"Alt+Enter", keyDown(13, 0x1C, KEY_STATE_LEFT_ALT), "\r"},
      {"Esc with its character", keyDown(27, 0x01), "\x1b"},
      {"Esc without a character", keyDown(0, 0x01), oneByte(0)},
      {"Esc without a character, CapsLock on", keyDown(0, 0x01, KEY_STATE_CAPS_LOCK), "\x1b"},
      {"Ctrl+C", keyDown(3, 0x2E, KEY_STATE_LEFT_CTRL), "\x03"},
      {"Enter", keyDown(13, 0x1C), "\r"},
      {"Backspace", keyDown(8, 0x0E), "\b"},
      {"byte above 127", keyDown(0xE9, 0), oneByte(0xE9)},
      {"only the low byte of the scan code", keyDown(0, 0x013B), zeroAnd(0x3B)},
      {"CapsLock on, 1 reported shifted", keyDown('!', 0x02, KEY_STATE_CAPS_LOCK), "1"},
      {"CapsLock on, Shift+1 reported unshifted",
       keyDown('1', 0x02, KEY_STATE_CAPS_LOCK | KEY_STATE_SHIFT), "!"},
      {"CapsLock off, Shift+1 as reported", keyDown('1', 0x02, KEY_STATE_SHIFT), "1"},
  };
  for (const KeyCase& c : cases) {
    push(c.event);
    EXPECT_EQ(pollKey(screen), c.expected) << c.name;
    EXPECT_EQ(queued(), 0U) << c.name;
  }
}

// The digit and punctuation keys of a US keyboard: the scan code, then the
// character without and with Shift.
struct SymbolKey {
  std::uint8_t scanCode;
  char unshifted;
  char shifted;
};
// Each pair lets a test check both characters of a key against the scan code alone.
constexpr SymbolKey SYMBOL_KEYS[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x1A, '[', '{'},  {0x1B, ']', '}'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
    {0x35, '/', '?'},
};

// For example, scan code 0x02 reported as '!' with CapsLock on gives "1", and reported as '1' with
// CapsLock and Shift gives "!".
TEST_F(KeyPolling, CapsLockNeverShiftsADigitOrPunctuationKey) {
  quietWhenEmpty();
  const auto key = [&](char reported, std::uint8_t scanCode, std::uint32_t state) {
    press(static_cast<std::uint8_t>(reported), scanCode, state);
    return pollKey(screen);
  };
  for (const SymbolKey& k : SYMBOL_KEYS) {
    const Text unshifted(1, k.unshifted);
    const Text shifted(1, k.shifted);
    // CapsLock on: the character follows Shift alone, whichever the console reported.
    EXPECT_EQ(key(k.shifted, k.scanCode, KEY_STATE_CAPS_LOCK), unshifted);
    EXPECT_EQ(key(k.unshifted, k.scanCode, KEY_STATE_CAPS_LOCK), unshifted);
    EXPECT_EQ(key(k.unshifted, k.scanCode, KEY_STATE_CAPS_LOCK | KEY_STATE_SHIFT), shifted);
    EXPECT_EQ(key(k.shifted, k.scanCode, KEY_STATE_CAPS_LOCK | KEY_STATE_SHIFT), shifted);
    // CapsLock off: whatever the console reported.
    EXPECT_EQ(key(k.shifted, k.scanCode, 0), shifted);
    EXPECT_EQ(key(k.unshifted, k.scanCode, KEY_STATE_SHIFT), unshifted);
  }
}

// Letters keep the case the console reported, and 'x' on scan code 0x02 matches neither '1' nor
// '!', so it is unchanged. An Esc that reports 0 becomes 27 only when CapsLock is on.
TEST(CapsLockFix, LettersOtherCharactersAndEsc) {
  EXPECT_EQ(capsLockFix('A', 0x1E, KEY_STATE_CAPS_LOCK), 'A');
  EXPECT_EQ(capsLockFix('a', 0x1E, KEY_STATE_CAPS_LOCK | KEY_STATE_SHIFT), 'a');
  EXPECT_EQ(capsLockFix('x', 0x02, KEY_STATE_CAPS_LOCK), 'x') << "neither character of the row";
  EXPECT_EQ(capsLockFix(13, 0x1C, KEY_STATE_CAPS_LOCK), 13);
  EXPECT_EQ(capsLockFix(0, 0x01, KEY_STATE_CAPS_LOCK), 27);
  EXPECT_EQ(capsLockFix(27, 0x01, KEY_STATE_CAPS_LOCK | KEY_STATE_SHIFT), 27);
  EXPECT_EQ(capsLockFix(0, 0x01, 0), 0);
}

// The first six presses have no character and are skipped; waitChar gives Backspace (8), then
// Enter (13). Only the release of Enter is left, so a third call consumes it and then reaches the
// empty queue, and the fake throws.
TEST_F(KeyPolling, WaitCharSkipsKeysWithoutACharacter) {
  tp.process.onSleep = [](std::chrono::milliseconds) { FAIL() << "no pause between looks"; };
  press(0, 0x3B);                        // F1
  press(0, 0x48, KEY_STATE_ENHANCED);    // Up
  press(0, 0x4B, KEY_STATE_ENHANCED);    // Left
  press('a', 0x1E, KEY_STATE_LEFT_ALT);  // Alt+A
  press(0, 0x01);                        // Esc that reports no character
  press(0, 0x2A);                        // left Shift
  press(8, 0x0E);                        // Backspace
  press(13, 0x1C);                       // Enter
  EXPECT_EQ(waitChar(screen), 8);
  EXPECT_EQ(waitChar(screen), 13);
  EXPECT_EQ(tp.console.idleWaits(), 0U) << "keys were queued all along: no sleep";
  EXPECT_EQ(queued(), 1U) << "the release of Enter stays queued";
  EXPECT_THROW(waitChar(screen), KeysExhausted);
}

// The idle hook runs on each look at an empty queue. It queues a release at look 2, a resize at
// look 4 and '7' at look 6; neither the release nor the resize ends the wait. The log shows six
// idle looks and no process pause.
TEST_F(KeyPolling, WaitCharSleepsOnlyWhileTheQueueIsEmpty) {
  std::vector<std::string> log;
  tp.process.onSleep = [&](std::chrono::milliseconds) { log.push_back("pause"); };
  int idleLooks = 0;
  tp.console.onInputIdle([&] {
    log.push_back("idle");
    // A release and a resize come first: they wake the sleep but give no key.
    if (++idleLooks == 2) push(keyUp('x', 0x2D));
    if (idleLooks == 4) push(otherEvent(InputEventType::windowBufferSize));
    if (idleLooks == 6) push(keyDown('7', 0x08));
  });
  EXPECT_EQ(waitChar(screen), '7');
  EXPECT_EQ(tp.console.idleWaits(), 3U);
  EXPECT_EQ(log, std::vector<std::string>(6, "idle")) << "looks and sleeps, never a pause";
}

// While any event is queued, the call neither waits nor consumes. Once readInput empties the
// queue, the next call waits and the unscripted fake throws.
TEST_F(KeyPolling, SleepUntilInputReturnsAtOnceWhileEventsAreQueued) {
  push(otherEvent(InputEventType::focus));
  sleepUntilInput(screen);
  EXPECT_EQ(tp.console.idleWaits(), 0U);
  EXPECT_EQ(queued(), 1U) << "nothing is taken";
  tp.console.readInput();
  EXPECT_THROW(sleepUntilInput(screen), KeysExhausted) << "an empty queue asks the script";
}

}  // namespace
}  // namespace kestrune
