// Text output straight into the console screen buffer: colours, clearing,
// printing with wrapping at the right edge and scrolling at the bottom,
// line ends and print zones. Console results are never looked at, and no
// operation here records a failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace kestrune {

struct ScreenContext;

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
void setColor(ScreenContext& screen, std::int32_t fillCount, std::uint32_t foreground,
              std::uint32_t background);
/// Blanks the whole buffer in the current attribute and homes the cursor.
void clearScreen(ScreenContext& screen);
/// Prints `text` at the cursor; an empty text does nothing at all.
void printText(ScreenContext& screen, std::string_view text);
/// Moves to column 0 of the next row, scrolling at the bottom.
void printNewLine(ScreenContext& screen);
/// Writes 1 to 14 blanks, up to the next print zone (every 14 columns).
void nextZone(ScreenContext& screen);
/// The print engine: writes the bytes (at least one) at the cursor as cells
/// in the current attribute, wrapping and scrolling; no byte is a control.
void writeAtCursor(ScreenContext& screen, std::string_view bytes);
/// Moves the whole buffer up one row; the new bottom row is blank.
void scrollUp(ScreenContext& screen);
/// Moves the cursor to the 1-based cell; an axis out of range keeps its
/// current value. Clears pendingWrap.
void setCursor(ScreenContext& screen, std::int32_t column, std::int32_t row);
void homeCursor(ScreenContext& screen);
/// Writes `count` blanks (none when negative) in runs of at most 16.
void printSpaces(ScreenContext& screen, std::int32_t count);

ScreenExtent bufferSize(ScreenContext& screen);
ScreenExtent windowSize(ScreenContext& screen);
CursorCell cursorPosition(ScreenContext& screen);

void tempHideCursor(ScreenContext& screen);
void tempShowCursor(ScreenContext& screen);
void restoreCursor(ScreenContext& screen);

}  // namespace kestrune
