// Windows only: console records and control events as the program sees them.
#include <gtest/gtest.h>

#include "platform/win32/console_records.h"
#include "platform/win32/console_setup.h"

namespace kestrune::platform::win32 {
namespace {

// Builds a raw key record with a repeat count of 3 and virtual key 0x41 fixed, so every field the
// conversion copies is nonzero and a dropped or swapped field shows in the comparison.
INPUT_RECORD keyEvent(BOOL down, CHAR character, WORD scanCode, DWORD state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 3;
  record.Event.KeyEvent.wVirtualKeyCode = 0x41;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.AsciiChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

TEST(Win32ConsoleRecords, AKeyEventKeepsEveryFieldTheProgramReads) {
  const InputRecord record = toInputRecord(keyEvent(TRUE, 'a', 0x1E, 0x0090));
  EXPECT_EQ(record.eventType, InputEventType::key);
  // The expected record holds, in order, exactly the values given to keyEvent: down, repeat count
  // 3, virtual key 0x41, scan code 0x1E, 'a' and control state 0x0090.
  EXPECT_EQ(record.key, (KeyEventRecord{true, 3, 0x41, 0x1E, 'a', 0x0090}));
  // A released key must come through with keyDown false.
  EXPECT_FALSE(toInputRecord(keyEvent(FALSE, 'a', 0x1E, 0)).key.keyDown);
}

TEST(Win32ConsoleRecords, CharactersAboveTheAsciiRangeStayOneByte) {
  // The console's CHAR is signed; the program reads the byte.
  const InputRecord record = toInputRecord(keyEvent(TRUE, static_cast<CHAR>(0xE9), 0x03, 0));
  // As a signed CHAR, 0xE9 is negative, so this holds only when the conversion takes the unsigned
  // byte instead of sign-extending it.
  EXPECT_EQ(record.key.character, 0xE9);
}

TEST(Win32ConsoleRecords, OtherEventsKeepOnlyTheirType) {
  const std::pair<WORD, InputEventType> cases[] = {
      {MOUSE_EVENT, InputEventType::mouse},
      {WINDOW_BUFFER_SIZE_EVENT, InputEventType::windowBufferSize},
      {MENU_EVENT, InputEventType::menu},
      {FOCUS_EVENT, InputEventType::focus},
  };
  for (const auto& [type, expected] : cases) {
    INPUT_RECORD raw{};
    raw.EventType = type;
    // bSetFocus shares the event union with a key event's bKeyDown, so a conversion that read key
    // fields for a non-key type would show keyDown true here.
    raw.Event.FocusEvent.bSetFocus = TRUE;  // overlaps the key-down flag
    const InputRecord record = toInputRecord(raw);
    EXPECT_EQ(record.eventType, expected) << type;
    // Whatever the union holds, the key part stays value-initialized for each non-key type.
    EXPECT_EQ(record.key, KeyEventRecord{}) << type;
  }
}

TEST(Win32ConsoleRecords, ACellIsItsByteUnderAZeroUpperByteAndItsAttribute) {
  const CHAR_INFO info = toCharInfo(CharCell{0xE9, 0x1F});
  // The byte becomes the UTF-16 unit 0x00E9 with a zero upper byte, not the sign-extended 0xFFE9.
  EXPECT_EQ(info.Char.UnicodeChar, 0x00E9);
  EXPECT_EQ(info.Attributes, 0x1F);
  EXPECT_EQ(toCharInfo(CharCell{' ', 0x07}).Char.UnicodeChar, 0x0020);
}

TEST(Win32ControlEvents, CtrlCBreakAndCloseAreHandledTheRestPassedOn) {
  // TRUE ends the event at this handler, and FALSE lets it go on to the next handler in the chain.
  EXPECT_EQ(onControlEvent(CTRL_C_EVENT), TRUE);
  EXPECT_EQ(onControlEvent(CTRL_BREAK_EVENT), TRUE);
  EXPECT_EQ(onControlEvent(CTRL_CLOSE_EVENT), TRUE);
  EXPECT_EQ(onControlEvent(CTRL_LOGOFF_EVENT), FALSE);
  EXPECT_EQ(onControlEvent(CTRL_SHUTDOWN_EVENT), FALSE);
}

}  // namespace
}  // namespace kestrune::platform::win32
