// Text output straight into the console screen buffer: colours, clearing,
// printing with wrapping at the right edge and scrolling at the bottom,
// line ends and print zones. Console results are never looked at, and no
// operation here records a failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace kestrune {

struct Runtime;

/// Width and height of the screen buffer or of its window, in cells;
/// {0, 0} when the screen is no console.
struct ScreenExtent {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

/// The cursor's 0-based column and row in the screen buffer.
struct CursorCell {
  std::uint16_t column = 0;
  std::uint16_t row = 0;
};

/// Sets the colours of later output; a value of 16 or more keeps the current
/// one. A fill count from 1 to the window's area recolours that many cells
/// from the cursor on.
void setColor(Runtime& rt, std::int32_t fillCount, std::uint32_t foreground,
              std::uint32_t background);
/// Blanks the whole buffer in the current attribute and homes the cursor.
void clearScreen(Runtime& rt);
/// Prints `text` at the cursor; an empty text does nothing at all.
void printText(Runtime& rt, std::string_view text);
/// Moves to column 0 of the next row, scrolling at the bottom.
void printNewLine(Runtime& rt);
/// Writes 1 to 14 blanks, up to the next print zone (every 14 columns).
void nextZone(Runtime& rt);
/// The print engine: writes the bytes (at least one) at the cursor as cells
/// in the current attribute, wrapping and scrolling; no byte is a control.
void writeAtCursor(Runtime& rt, std::string_view bytes);
/// Moves the whole buffer up one row; the new bottom row is blank.
void scrollUp(Runtime& rt);
/// Moves the cursor to the 1-based cell; an axis out of range keeps its
/// current value. Clears pendingWrap.
void setCursor(Runtime& rt, std::int32_t column, std::int32_t row);
void homeCursor(Runtime& rt);
/// Writes `count` blanks (none when negative) in runs of at most 16.
void printSpaces(Runtime& rt, std::int32_t count);

ScreenExtent bufferSize(Runtime& rt);
ScreenExtent windowSize(Runtime& rt);
CursorCell cursorPosition(Runtime& rt);

void tempHideCursor(Runtime& rt);
void tempShowCursor(Runtime& rt);
void restoreCursor(Runtime& rt);

}  // namespace kestrune
