// Windows only: the console's own records and the platform's records.
#include "platform/win32/console_records.h"

namespace kestrune::platform::win32 {

InputRecord toInputRecord(const INPUT_RECORD& record) {
  InputRecord result;
  result.eventType = static_cast<InputEventType>(record.EventType);
  if (record.EventType != KEY_EVENT) return result;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  result.key.keyDown = key.bKeyDown != FALSE;
  result.key.repeatCount = key.wRepeatCount;
  result.key.virtualKeyCode = key.wVirtualKeyCode;
  result.key.virtualScanCode = key.wVirtualScanCode;
  result.key.character = static_cast<std::uint8_t>(key.uChar.AsciiChar);
  result.key.controlKeyState = key.dwControlKeyState;
  return result;
}

CHAR_INFO toCharInfo(CharCell cell) {
  CHAR_INFO info{};
  // Clearing the wide character first keeps its upper byte zero under the
  // ANSI byte.
  info.Char.UnicodeChar = 0;
  info.Char.AsciiChar = static_cast<CHAR>(cell.character);
  info.Attributes = cell.attributes;
  return info;
}

}  // namespace kestrune::platform::win32
