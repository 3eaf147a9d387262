#include "console/key_polling.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace kestrune {
namespace {

using platform::CAPSLOCK_ON;
using platform::ENHANCED_KEY;
using platform::InputEventType;
using platform::InputRecord;
using platform::LEFT_ALT_PRESSED;
using platform::LEFT_CTRL_PRESSED;
using platform::RIGHT_ALT_PRESSED;
using platform::SHIFT_PRESSED;
using testing::keyDown;
using testing::KeysExhausted;
using testing::keyUp;
using testing::otherEvent;
using testing::TestPlatform;

Text oneByte(std::uint8_t c) { return Text(1, static_cast<char>(c)); }
Text zeroAnd(std::uint8_t scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }

class KeyPolling : public ::testing::Test {
 protected:
  // An empty queue simply reads as empty instead of ending the test.
  void quietWhenEmpty() { tp.console.onInputIdle({}); }
  void push(const InputRecord& record) { tp.console.pushInput(record); }
  void press(std::uint8_t character, std::uint16_t scanCode, std::uint32_t state = 0) {
    push(keyDown(character, scanCode, state));
    push(keyUp(character, scanCode, state));
  }
  std::size_t queued() const { return tp.console.queuedInputCount(); }

  TestPlatform tp{80, 25};
  Runtime& rt = tp.runtime;
};

TEST_F(KeyPolling, EmptyQueueGivesEmptyTextAtOnce) {
  quietWhenEmpty();
  tp.console.onSleep([](std::chrono::milliseconds) { FAIL() << "pollKey must never pause"; });
  EXPECT_EQ(pollKey(rt), "");
  EXPECT_EQ(peekKey(rt).kind, KeyKind::none);
}

TEST_F(KeyPolling, OnePollEmptiesAQueueOfEventsThatAreNoKeys) {
  quietWhenEmpty();
  push(otherEvent(InputEventType::mouse));
  push(otherEvent(InputEventType::focus));
  push(otherEvent(InputEventType::windowBufferSize));
  push(otherEvent(InputEventType::menu));
  push(keyUp('a', 0x1E));
  EXPECT_EQ(pollKey(rt), "");
  EXPECT_EQ(queued(), 0U);
}

TEST_F(KeyPolling, ModifierAndLockKeysAloneAreNeverReported) {
  const std::array<std::uint8_t, 7> expected = {0x1D, 0x2A, 0x36, 0x38, 0x3A, 0x45, 0x46};
  EXPECT_EQ(MODIFIER_SCAN_CODES, expected);
  quietWhenEmpty();
  for (const std::uint8_t scan : MODIFIER_SCAN_CODES) {
    press(0, scan);
    EXPECT_EQ(pollKey(rt), "") << "scan code " << int{scan};
    EXPECT_EQ(queued(), 0U) << "scan code " << int{scan};
  }
}

TEST_F(KeyPolling, SkippedEventsDoNotHideTheKeyBehindThem) {
  push(otherEvent(InputEventType::mouse));
  press(0, 0x2A, SHIFT_PRESSED);  // left Shift alone
  push(keyDown('A', 0x1E, SHIFT_PRESSED));
  EXPECT_EQ(pollKey(rt), "A");
}

TEST_F(KeyPolling, PeekLeavesTheReportedKeyQueued) {
  push(keyUp('x', 0x2D));
  push(keyDown(0, 0x3B));
  const KeyCode key = peekKey(rt);
  EXPECT_EQ(key.kind, KeyKind::two);
  EXPECT_EQ(key.scanCode, 0x3B);
  EXPECT_EQ(queued(), 1U) << "the release in front is removed, F1 stays";
  EXPECT_EQ(peekKey(rt).scanCode, 0x3B);
}

TEST_F(KeyPolling, PollRemovesOnlyTheKeyItReports) {
  push(keyDown('1', 0x02));
  push(keyDown('2', 0x03));
  EXPECT_EQ(pollKey(rt), "1");
  EXPECT_EQ(queued(), 1U);
  EXPECT_EQ(pollKey(rt), "2");
}

TEST_F(KeyPolling, TakeEventOnAnEmptyQueueDoesNothing) {
  quietWhenEmpty();
  takeEvent(rt);
  EXPECT_EQ(queued(), 0U);
}

struct KeyCase {
  const char* name;
  InputRecord event;
  Text expected;
};

TEST_F(KeyPolling, KeyTextOfEachKindOfKey) {
  const KeyCase cases[] = {
      {"letter", keyDown('a', 0x1E), "a"},
      {"F1", keyDown(0, 0x3B), zeroAnd(0x3B)},
      {"F12", keyDown(0, 0x58), zeroAnd(0x58)},
      {"Up", keyDown(0, 0x48, ENHANCED_KEY), zeroAnd(0x48)},
      {"Delete", keyDown(0, 0x53, ENHANCED_KEY), zeroAnd(0x53)},
      {"Alt+A", keyDown('a', 0x1E, LEFT_ALT_PRESSED), zeroAnd(0x1E)},
      {"right Alt+Q", keyDown('q', 0x10, RIGHT_ALT_PRESSED), zeroAnd(0x10)},
      {"Alt+P, end of the top row", keyDown('p', 0x19, LEFT_ALT_PRESSED), zeroAnd(0x19)},
      {"Alt+L, end of the middle row", keyDown('l', 0x26, LEFT_ALT_PRESSED), zeroAnd(0x26)},
      {"Alt+Z", keyDown('z', 0x2C, LEFT_ALT_PRESSED), zeroAnd(0x2C)},
      {"Alt+M", keyDown('m', 0x32, LEFT_ALT_PRESSED), zeroAnd(0x32)},
      {"Alt+1, outside the letter rows", keyDown('1', 0x02, LEFT_ALT_PRESSED), "1"},
      {"Alt+[, just past the top row", keyDown('[', 0x1A, LEFT_ALT_PRESSED), "["},
      {"Alt+;, just past the middle row", keyDown(';', 0x27, LEFT_ALT_PRESSED), ";"},
      {"Alt+, just past the bottom row", keyDown(',', 0x33, LEFT_ALT_PRESSED), ","},
      {"Alt+Enter", keyDown(13, 0x1C, LEFT_ALT_PRESSED), "\r"},
      {"Esc with its character", keyDown(27, 0x01), "\x1b"},
      {"Esc without a character", keyDown(0, 0x01), oneByte(0)},
      {"Esc without a character, CapsLock on", keyDown(0, 0x01, CAPSLOCK_ON), "\x1b"},
      {"Ctrl+C", keyDown(3, 0x2E, LEFT_CTRL_PRESSED), "\x03"},
      {"Enter", keyDown(13, 0x1C), "\r"},
      {"Backspace", keyDown(8, 0x0E), "\b"},
      {"byte above 127", keyDown(0xE9, 0), oneByte(0xE9)},
      {"only the low byte of the scan code", keyDown(0, 0x013B), zeroAnd(0x3B)},
      {"CapsLock on, 1 reported shifted", keyDown('!', 0x02, CAPSLOCK_ON), "1"},
      {"CapsLock on, Shift+1 reported unshifted", keyDown('1', 0x02, CAPSLOCK_ON | SHIFT_PRESSED),
       "!"},
      {"CapsLock off, Shift+1 as reported", keyDown('1', 0x02, SHIFT_PRESSED), "1"},
  };
  for (const KeyCase& c : cases) {
    push(c.event);
    EXPECT_EQ(pollKey(rt), c.expected) << c.name;
    EXPECT_EQ(queued(), 0U) << c.name;
  }
}

TEST(CapsLockFix, SpotRowsOfTheTable) {
  struct Row {
    std::uint8_t scan;
    char unshifted;
    char shifted;
  };
  const Row rows[] = {{0x02, '1', '!'}, {0x07, '6', '^'},   {0x0B, '0', ')'}, {0x0D, '=', '+'},
                      {0x28, '\'', '"'}, {0x2B, '\\', '|'}, {0x35, '/', '?'}};
  for (const Row& row : rows) {
    const auto unshifted = static_cast<std::uint8_t>(row.unshifted);
    const auto shifted = static_cast<std::uint8_t>(row.shifted);
    EXPECT_EQ(capsLockFix(shifted, row.scan, CAPSLOCK_ON), unshifted) << row.unshifted;
    EXPECT_EQ(capsLockFix(unshifted, row.scan, CAPSLOCK_ON | SHIFT_PRESSED), shifted)
        << row.unshifted;
  }
}

TEST(CapsLockFix, EveryRowBothWaysAndNothingWithCapsLockOff) {
  ASSERT_EQ(CAPS_LOCK_TABLE.size(), 21U);
  for (const CapsLockRow& row : CAPS_LOCK_TABLE) {
    const std::uint8_t s = row.scanCode;
    // CapsLock on: the character follows Shift alone.
    EXPECT_EQ(capsLockFix(row.shifted, s, CAPSLOCK_ON), row.unshifted);
    EXPECT_EQ(capsLockFix(row.unshifted, s, CAPSLOCK_ON), row.unshifted);
    EXPECT_EQ(capsLockFix(row.unshifted, s, CAPSLOCK_ON | SHIFT_PRESSED), row.shifted);
    EXPECT_EQ(capsLockFix(row.shifted, s, CAPSLOCK_ON | SHIFT_PRESSED), row.shifted);
    // CapsLock off: whatever the console reported.
    EXPECT_EQ(capsLockFix(row.shifted, s, 0), row.shifted);
    EXPECT_EQ(capsLockFix(row.unshifted, s, SHIFT_PRESSED), row.unshifted);
  }
}

TEST(CapsLockFix, LettersOtherCharactersAndEsc) {
  EXPECT_EQ(capsLockFix('A', 0x1E, CAPSLOCK_ON), 'A');
  EXPECT_EQ(capsLockFix('a', 0x1E, CAPSLOCK_ON | SHIFT_PRESSED), 'a');
  EXPECT_EQ(capsLockFix('x', 0x02, CAPSLOCK_ON), 'x') << "neither character of the row";
  EXPECT_EQ(capsLockFix(13, 0x1C, CAPSLOCK_ON), 13);
  EXPECT_EQ(capsLockFix(0, 0x01, CAPSLOCK_ON), 27);
  EXPECT_EQ(capsLockFix(27, 0x01, CAPSLOCK_ON | SHIFT_PRESSED), 27);
  EXPECT_EQ(capsLockFix(0, 0x01, 0), 0);
}

TEST_F(KeyPolling, WaitCharSkipsKeysWithoutACharacter) {
  int sleeps = 0;
  tp.console.onSleep([&](std::chrono::milliseconds ms) {
    EXPECT_EQ(ms, std::chrono::milliseconds(1));
    ++sleeps;
  });
  press(0, 0x3B);                               // F1
  press(0, 0x48, ENHANCED_KEY);                 // Up
  press(0, 0x4B, ENHANCED_KEY);                 // Left
  press('a', 0x1E, LEFT_ALT_PRESSED);           // Alt+A
  press(0, 0x01);                               // Esc that reports no character
  press(0, 0x2A);                               // left Shift
  press(8, 0x0E);                               // Backspace
  press(13, 0x1C);                              // Enter
  EXPECT_EQ(waitChar(rt), 8);
  EXPECT_EQ(sleeps, 6) << "one pause before each of the six keys looked at";
  EXPECT_EQ(waitChar(rt), 13);
  EXPECT_EQ(queued(), 1U) << "the release of Enter stays queued";
  EXPECT_THROW(waitChar(rt), KeysExhausted);
}

TEST_F(KeyPolling, WaitCharPausesBeforeEveryLookIncludingTheFirst) {
  std::vector<std::string> log;
  tp.console.onSleep([&](std::chrono::milliseconds) { log.push_back("pause"); });
  int idleLooks = 0;
  tp.console.onInputIdle([&] {
    log.push_back("look");
    if (++idleLooks == 3) tp.console.pushInput(keyDown('7', 0x08));
  });
  EXPECT_EQ(waitChar(rt), '7');
  const std::vector<std::string> expected = {"pause", "look", "pause", "look", "pause", "look"};
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace kestrune
