#include "support/test_platform.h"

namespace kestrune::testing {

using platform::InputEventType;
using platform::InputRecord;

platform::FileHandle RefusingFileSystem::createFile(const char*, std::uint32_t, std::uint32_t, bool,
                                                    std::uint32_t, std::uint32_t) {
  refuse();
  return platform::INVALID_FILE_HANDLE;
}
std::uint32_t RefusingFileSystem::getFileType(platform::FileHandle) { return refuse(); }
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
bool RefusingFileSystem::closeHandle(platform::FileHandle) { return refuse() != 0; }
std::uint32_t RefusingFileSystem::setErrorMode(std::uint32_t mode) {
  const std::uint32_t previous = errorMode_;
  errorMode_ = mode;
  return previous;
}
std::uint32_t RefusingFileSystem::refuse() {
  lastError_ = platform::os_error::ACCESS_DENIED;
  return 0;
}

InputRecord keyDown(std::uint8_t character, std::uint16_t scanCode,
                    std::uint32_t controlKeyState) {
  InputRecord record;
  record.eventType = InputEventType::key;
  record.key.keyDown = true;
  record.key.character = character;
  record.key.virtualScanCode = scanCode;
  record.key.controlKeyState = controlKeyState;
  return record;
}

InputRecord keyUp(std::uint8_t character, std::uint16_t scanCode,
                  std::uint32_t controlKeyState) {
  InputRecord record = keyDown(character, scanCode, controlKeyState);
  record.key.keyDown = false;
  return record;
}

InputRecord otherEvent(InputEventType type) {
  InputRecord record;
  record.eventType = type;
  return record;
}

namespace {

struct KeyOfByte {
  std::uint16_t scanCode;
  std::uint32_t state;
};

// US layout: which key and which shift state give a byte.
KeyOfByte keyOfByte(std::uint8_t byte) {
  static constexpr std::string_view LOWER_ROWS[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint16_t ROW_STARTS[] = {0x10, 0x1E, 0x2C};
  static constexpr std::string_view DIGITS = "1234567890";
  static constexpr std::string_view SHIFTED_DIGITS = "!@#$%^&*()";
  static constexpr std::string_view PUNCTUATION = "-=[];'`\\,./";
  static constexpr std::string_view SHIFTED_PUNCTUATION = "_+{}:\"~|<>?";
  static constexpr std::uint16_t PUNCTUATION_SCANS[] = {0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28,
                                                        0x29, 0x2B, 0x33, 0x34, 0x35};
  const char c = static_cast<char>(byte);
  if (byte == 13) return {0x1C, 0};
  if (byte == 8) return {0x0E, 0};
  if (byte == ' ') return {0x39, 0};
  for (std::size_t row = 0; row < 3; ++row) {
    const auto lower = LOWER_ROWS[row];
    for (std::size_t i = 0; i < lower.size(); ++i) {
      if (c == lower[i]) return {static_cast<std::uint16_t>(ROW_STARTS[row] + i), 0};
      if (c == lower[i] - 'a' + 'A')
        return {static_cast<std::uint16_t>(ROW_STARTS[row] + i), platform::SHIFT_PRESSED};
    }
  }
  if (auto i = DIGITS.find(c); i != std::string_view::npos)
    return {static_cast<std::uint16_t>(0x02 + i), 0};
  if (auto i = SHIFTED_DIGITS.find(c); i != std::string_view::npos)
    return {static_cast<std::uint16_t>(0x02 + i), platform::SHIFT_PRESSED};
  if (auto i = PUNCTUATION.find(c); i != std::string_view::npos) return {PUNCTUATION_SCANS[i], 0};
  if (auto i = SHIFTED_PUNCTUATION.find(c); i != std::string_view::npos)
    return {PUNCTUATION_SCANS[i], platform::SHIFT_PRESSED};
  return {0, 0};
}

}  // namespace

void typeText(platform::MemoryConsole& console, const std::string& typed) {
  for (const char c : typed) {
    const auto byte = static_cast<std::uint8_t>(c);
    const KeyOfByte key = keyOfByte(byte);
    console.pushInput(keyDown(byte, key.scanCode, key.state));
    console.pushInput(keyUp(byte, key.scanCode, key.state));
  }
}

TestPlatform::TestPlatform(int width, int height, platform::FileSystem* files)
    : console(width, height),
      services{console, files ? *files : refusingFiles, process, "kestrune"},
      runtime(services) {
  console.onInputIdle([] { throw KeysExhausted{}; });
}

}  // namespace kestrune::testing
