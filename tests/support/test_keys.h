// Key events as the console reports them, for scripting a keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "support/memory_console.h"

namespace kestrune::testing {

/// A key event: pressed (`down`) or released.
platform::InputRecord keyEvent(bool down, std::uint8_t character, std::uint16_t scanCode,
                               std::uint32_t controlKeyState = 0);
/// A key press as the console reports it: key-down, no modifiers.
platform::InputRecord keyDown(std::uint8_t character, std::uint16_t scanCode,
                              std::uint32_t controlKeyState = 0);
/// The release of the same key.
platform::InputRecord keyUp(std::uint8_t character, std::uint16_t scanCode,
                            std::uint32_t controlKeyState = 0);
/// A non-key event of the given type.
platform::InputRecord otherEvent(platform::InputEventType type);

/// Queues a press and a release of the key typed with `character`.
void pressKey(platform::MemoryConsole& console, std::uint8_t character, std::uint16_t scanCode,
              std::uint32_t controlKeyState = 0);
/// Queues a press and a release for each byte of `typed`, as a US keyboard
/// gives them (Enter for CR, Backspace for 8).
void typeText(platform::MemoryConsole& console, const std::string& typed);

}  // namespace kestrune::testing
