// One line typed at the keyboard, echoed at the cursor, with Backspace as
// the only editing key and Enter ending it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/basic_types.h"

namespace kestrune {

struct ScreenContext;

/// The most bytes a reply holds; keys typed beyond it are ignored.
inline constexpr std::size_t REPLY_CAPACITY = 10'000;

/// Reads keys until Enter, echoing each accepted character at the cursor
/// (wrapping and scrolling like printed text) and showing a hidden cursor
/// meanwhile. Backspace removes the last character; other control
/// characters and keys without a character are ignored. Enter ends the line
/// with a new line and gives the bytes typed, exactly as typed. Keys behind
/// the Enter stay queued.
Text readReply(ScreenContext& screen);

/// Moves the cursor back one cell: onto the bottom-right cell when a wrap
/// is still owed there, else one cell left, or to the last column of the
/// row above (of the top row, when already on it).
void stepBack(ScreenContext& screen);

/// Writes `c` at the cursor as a one-byte run of the print engine.
void echoChar(ScreenContext& screen, std::uint8_t c);

}  // namespace kestrune
