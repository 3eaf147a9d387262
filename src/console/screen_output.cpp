/*
 * Writes text straight into the console screen buffer, asking the console afresh for size and
 * cursor on every call. writeAtCursor is the print engine: it splits bytes into runs of at most
 * 255 cells that fit the current row, fills the shared workArea with each and writes it as one
 * row. A wrap off the bottom row sets pendingWrap instead of scrolling; the next write or line end
 * pays that scroll first. setCursor clears the flag, so callers moving the cursor after a write
 * save and restore it.
 */
#include "console/screen_output.h"

#include <algorithm>
#include <array>

#include "console/screen_context.h"

namespace kestrune {

namespace {

using platform::CharCell;
using platform::Coord;
using platform::ScreenBufferInfo;

constexpr std::uint32_t ZONE_WIDTH = 14;
constexpr std::uint32_t MAX_RUN = 255;
constexpr std::string_view SIXTEEN_BLANKS = "                ";

ScreenBufferInfo screenInfo(ScreenContext& screen) {
  ScreenBufferInfo info{};
  screen.console.getScreenBufferInfo(info);  // no console: every value stays 0
  return info;
}

std::uint16_t unsignedOf(std::int16_t value) {
  return static_cast<std::uint16_t>(value);
}

Coord cellAt(std::uint32_t x, std::uint32_t y) {
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

// Runs are at most MAX_RUN cells, so the 256-cell work area always holds one; this check ties the
// two sizes together.
static_assert(std::tuple_size_v<decltype(ScreenState::workArea)> == MAX_RUN + 1,
              "the work area holds one run");

/// Writes one run into row `y` from column `x` through the work area.
void writeRun(ScreenContext& screen, std::string_view run, std::uint16_t attribute, std::uint32_t x,
              std::uint32_t y) {
  auto& workArea = screen.state.workArea;
  for (std::size_t i = 0; i < run.size(); ++i)
    workArea[i] = CharCell{static_cast<std::uint8_t>(run[i]), attribute};
  screen.console.writeOutputRow(std::span<const CharCell>(workArea.data(), run.size()),
                                cellAt(x, y));
}

void applyCursorShape(ScreenContext& screen, platform::CursorInfo shape) {
  screen.console.setCursorInfo(shape);
}

}  // namespace

ScreenExtent bufferSize(ScreenContext& screen) {
  const ScreenBufferInfo info = screenInfo(screen);
  return {unsignedOf(info.size.x), unsignedOf(info.size.y)};
}

ScreenExtent windowSize(ScreenContext& screen) {
  const ScreenBufferInfo info = screenInfo(screen);
  // A width of 0 means no console answered; window edges are inclusive, so left 0 and right 79
  // give 80.
  if (info.size.x == 0) return {};
  return {static_cast<std::uint16_t>(info.window.right - info.window.left + 1),
          static_cast<std::uint16_t>(info.window.bottom - info.window.top + 1)};
}

CursorCell cursorPosition(ScreenContext& screen) {
  const ScreenBufferInfo info = screenInfo(screen);
  return {unsignedOf(info.cursorPosition.x), unsignedOf(info.cursorPosition.y)};
}

void writeAtCursor(ScreenContext& screen, std::string_view bytes) {
  const std::uint16_t attribute = screen.state.attribute();
  const ScreenBufferInfo info = screenInfo(screen);
  const std::uint32_t width = unsignedOf(info.size.x);
  const std::uint32_t height = unsignedOf(info.size.y);
  if (width == 0 || height == 0) return;  // no console buffer to write into
  std::uint32_t x = unsignedOf(info.cursorPosition.x);
  std::uint32_t y = unsignedOf(info.cursorPosition.y);

  while (!bytes.empty()) {
    if (screen.state.pendingWrap) {
      screen.state.pendingWrap = false;
      scrollUp(screen);
    }
    // Example: width 80, column 75, 10 bytes give a run of 5 into columns 75 to 79; x reaches 80
    // and wraps to 0, and the other 5 go to the next row, or on the bottom row, after the owed
    // scroll, to the same row.
    const std::size_t runLength = std::min<std::size_t>({bytes.size(), width - x, MAX_RUN});
    writeRun(screen, bytes.substr(0, runLength), attribute, x, y);
    bytes.remove_prefix(runLength);
    x += static_cast<std::uint32_t>(runLength);
    if (x < width) continue;
    x = 0;
    // The wrap off the bottom row scrolls only when more output follows.
    if (y + 1 == height)
      screen.state.pendingWrap = true;
    else
      ++y;
  }
  // setCursor clears pendingWrap, so a wrap owed by text that ended in the bottom-right cell is
  // saved and put back around the call.
  const bool wrapOwed = screen.state.pendingWrap;
  setCursor(screen, static_cast<std::int32_t>(x + 1), static_cast<std::int32_t>(y + 1));
  screen.state.pendingWrap = wrapOwed;
}

void printText(ScreenContext& screen, std::string_view text) {
  if (text.empty()) return;
  writeAtCursor(screen, text);
}

void printNewLine(ScreenContext& screen) {
  const ScreenBufferInfo info = screenInfo(screen);
  const std::int32_t y = info.cursorPosition.y;
  const std::int32_t height = info.size.y;
  // Above the bottom row the cursor just moves to column 1 of the next row, which in 1-based terms
  // is row y + 2.
  if (y + 1 != height) {
    setCursor(screen, 1, y + 2);
    return;
  }
  const bool wrapOwed = screen.state.pendingWrap;
  screen.state.pendingWrap = false;
  // On the bottom row an owed wrap scrolls first and the line end scrolls again, leaving one blank
  // row between that text and the cursor.
  if (wrapOwed) scrollUp(screen);
  scrollUp(screen);
  setCursor(screen, 1, height);
}

void scrollUp(ScreenContext& screen) {
  screen.console.scrollUpOneRow(CharCell{' ', screen.state.attribute()});
}

void setCursor(ScreenContext& screen, std::int32_t column, std::int32_t row) {
  const ScreenBufferInfo info = screenInfo(screen);
  if (column < 1 || column > info.size.x) column = info.cursorPosition.x + 1;
  if (row < 1 || row > info.size.y) row = info.cursorPosition.y + 1;
  screen.console.setCursorPosition(
      cellAt(static_cast<std::uint32_t>(column - 1), static_cast<std::uint32_t>(row - 1)));
  screen.state.pendingWrap = false;
}

void homeCursor(ScreenContext& screen) {
  setCursor(screen, 1, 1);
}

void nextZone(ScreenContext& screen) {
  const std::uint32_t column = cursorPosition(screen).column;
  // Column 0 gives 14 blanks, column 13 gives 1 and column 20 gives 8: the cursor always moves, to
  // the next multiple of 14.
  const std::uint32_t blanks = ZONE_WIDTH - column % ZONE_WIDTH;
  printSpaces(screen, static_cast<std::int32_t>(blanks));
}

void printSpaces(ScreenContext& screen, std::int32_t count) {
  while (count > 0) {
    const auto run = static_cast<std::size_t>(std::min<std::int32_t>(count, 16));
    writeAtCursor(screen, SIXTEEN_BLANKS.substr(0, run));
    count -= static_cast<std::int32_t>(run);
  }
}

void setColor(ScreenContext& screen, std::int32_t fillCount, std::uint32_t foreground,
              std::uint32_t background) {
  // Values above 15 leave that colour unchanged; the attribute puts the foreground in the low four
  // bits and the background above.
  if (foreground < 16) screen.state.foreground = foreground;
  if (background < 16) screen.state.background = background;
  const std::uint16_t attribute = screen.state.attribute();
  screen.console.setTextAttribute(attribute);

  const ScreenExtent window = windowSize(screen);
  // Computed in 64 bits, since two 16-bit sides can give more than fillCount's 32-bit type holds.
  const std::int64_t windowArea = std::int64_t{window.width} * window.height;
  if (fillCount < 1 || fillCount > windowArea) return;
  const CursorCell cursor = cursorPosition(screen);
  screen.console.fillOutputAttribute(attribute, static_cast<std::uint32_t>(fillCount),
                                     cellAt(cursor.column, cursor.row));
}

void clearScreen(ScreenContext& screen) {
  tempHideCursor(screen);
  const ScreenExtent buffer = bufferSize(screen);
  const std::uint32_t cellCount = std::uint32_t{buffer.width} * buffer.height;
  screen.console.fillOutputCharacter(' ', cellCount, cellAt(0, 0));
  screen.console.fillOutputAttribute(screen.state.attribute(), cellCount, cellAt(0, 0));
  homeCursor(screen);
  // Then 64 blanks go through the print engine from home, 16 runs of 4, before the cursor is homed
  // again.
  for (int i = 0; i < 16; ++i) printSpaces(screen, 4);
  homeCursor(screen);
  restoreCursor(screen);
}

void tempHideCursor(ScreenContext& screen) {
  // Only a visible shape is hidden; cursorShape itself is kept, so restoreCursor can reapply it.
  if (!screen.state.cursorShape.visible) return;
  applyCursorShape(screen, {screen.state.cursorShape.size, false});
  screen.state.cursorRestorePending = true;
}

void tempShowCursor(ScreenContext& screen) {
  if (screen.state.cursorShape.visible) return;
  applyCursorShape(screen, {screen.state.cursorShape.size, true});
  screen.state.cursorRestorePending = true;
}

void restoreCursor(ScreenContext& screen) {
  if (!screen.state.cursorRestorePending) return;
  applyCursorShape(screen, screen.state.cursorShape);
  screen.state.cursorRestorePending = false;
}

}  // namespace kestrune
