#include "platform/us_keyboard.h"
#include "support/refusing_file_system.h"
#include "support/test_contexts.h"
#include "support/test_keys.h"

namespace kestrune::testing {

using platform::InputEventType;
using platform::InputRecord;

platform::FileHandle RefusingFileSystem::createFile(const char*, std::uint32_t, std::uint32_t, bool,
                                                    std::uint32_t, std::uint32_t) {
  refuse();
  return platform::INVALID_FILE_HANDLE;
}
std::uint32_t RefusingFileSystem::getFileType(platform::FileHandle) {
  return refuse();
}
std::uint64_t RefusingFileSystem::setFilePointer(platform::FileHandle, std::int64_t,
                                                 std::uint32_t) {
  return refuse();
}
std::uint32_t RefusingFileSystem::readFile(platform::FileHandle, void*, std::uint32_t) {
  return refuse();
}
std::uint32_t RefusingFileSystem::writeFile(platform::FileHandle, const void*, std::uint32_t) {
  return refuse();
}
bool RefusingFileSystem::closeHandle(platform::FileHandle) {
  return refuse() != 0;
}
std::uint32_t RefusingFileSystem::setErrorMode(std::uint32_t mode) {
  const std::uint32_t previous = errorMode_;
  errorMode_ = mode;
  return previous;
}
std::uint32_t RefusingFileSystem::refuse() {
  lastError_ = platform::os_error::ACCESS_DENIED;
  return 0;
}

InputRecord keyEvent(bool down, std::uint8_t character, std::uint16_t scanCode,
                     std::uint32_t controlKeyState) {
  InputRecord record;
  record.eventType = InputEventType::key;
  record.key.keyDown = down;
  record.key.character = character;
  record.key.virtualScanCode = scanCode;
  record.key.controlKeyState = controlKeyState;
  return record;
}

InputRecord keyDown(std::uint8_t character, std::uint16_t scanCode, std::uint32_t controlKeyState) {
  return keyEvent(true, character, scanCode, controlKeyState);
}

InputRecord keyUp(std::uint8_t character, std::uint16_t scanCode, std::uint32_t controlKeyState) {
  return keyEvent(false, character, scanCode, controlKeyState);
}

InputRecord otherEvent(InputEventType type) {
  InputRecord record;
  record.eventType = type;
  return record;
}

void pressKey(platform::MemoryConsole& console, std::uint8_t character, std::uint16_t scanCode,
              std::uint32_t controlKeyState) {
  console.pushInput(keyDown(character, scanCode, controlKeyState));
  console.pushInput(keyUp(character, scanCode, controlKeyState));
}

void typeText(platform::MemoryConsole& console, const std::string& typed) {
  for (const char c : typed) {
    const auto byte = static_cast<std::uint8_t>(c);
    const platform::UsKeyPress key = platform::usKeyPressOf(byte).value_or(platform::UsKeyPress{});
    pressKey(console, byte, key.scanCode, key.shift ? platform::KEY_STATE_SHIFT : 0);
  }
}

void endWhenKeysRunOut(platform::MemoryConsole& console) {
  console.onInputIdle([] { throw KeysExhausted{}; });
}

TestScreen::TestScreen(int width, int height) : console(width, height) {
  endWhenKeysRunOut(console);
}

}  // namespace kestrune::testing
