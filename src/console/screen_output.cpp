#include "console/screen_output.h"

#include <algorithm>
#include <array>

#include "frame/runtime.h"

namespace kestrune {

namespace {

using platform::CharCell;
using platform::Coord;
using platform::ScreenBufferInfo;

constexpr std::uint32_t ZONE_WIDTH = 14;
constexpr std::uint32_t MAX_RUN = 255;
constexpr std::string_view SIXTEEN_BLANKS = "                ";

ScreenBufferInfo screenInfo(Runtime& rt) {
  ScreenBufferInfo info{};
  rt.console.getScreenBufferInfo(info);  // no console: every value stays 0
  return info;
}

std::uint16_t unsignedOf(std::int16_t value) { return static_cast<std::uint16_t>(value); }

Coord cellAt(std::uint32_t x, std::uint32_t y) {
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

static_assert(std::tuple_size_v<decltype(ScreenState::workArea)> == MAX_RUN + 1,
              "the work area holds one run");

/// Writes one run into row `y` from column `x` through the work area.
void writeRun(Runtime& rt, std::string_view run, std::uint16_t attribute, std::uint32_t x,
              std::uint32_t y) {
  auto& workArea = rt.screen.workArea;
  for (std::size_t i = 0; i < run.size(); ++i)
    workArea[i] = CharCell{static_cast<std::uint8_t>(run[i]), attribute};
  rt.console.writeOutputRow(std::span<const CharCell>(workArea.data(), run.size()),
                            cellAt(x, y));
}

void applyCursorShape(Runtime& rt, platform::CursorInfo shape) {
  rt.console.setCursorInfo(shape);
}

}  // namespace

ScreenExtent bufferSize(Runtime& rt) {
  const ScreenBufferInfo info = screenInfo(rt);
  return {unsignedOf(info.size.x), unsignedOf(info.size.y)};
}

ScreenExtent windowSize(Runtime& rt) {
  const ScreenBufferInfo info = screenInfo(rt);
  if (info.size.x == 0) return {};
  return {static_cast<std::uint16_t>(info.window.right - info.window.left + 1),
          static_cast<std::uint16_t>(info.window.bottom - info.window.top + 1)};
}

CursorCell cursorPosition(Runtime& rt) {
  const ScreenBufferInfo info = screenInfo(rt);
  return {unsignedOf(info.cursorPosition.x), unsignedOf(info.cursorPosition.y)};
}

void writeAtCursor(Runtime& rt, std::string_view bytes) {
  const std::uint16_t attribute = rt.screen.attribute();
  const ScreenBufferInfo info = screenInfo(rt);
  const std::uint32_t width = unsignedOf(info.size.x);
  const std::uint32_t height = unsignedOf(info.size.y);
  if (width == 0 || height == 0) return;  // no console buffer to write into
  std::uint32_t x = unsignedOf(info.cursorPosition.x);
  std::uint32_t y = unsignedOf(info.cursorPosition.y);

  while (!bytes.empty()) {
    if (rt.screen.pendingWrap) {
      rt.screen.pendingWrap = false;
      scrollUp(rt);
    }
    const std::size_t runLength = std::min<std::size_t>({bytes.size(), width - x, MAX_RUN});
    writeRun(rt, bytes.substr(0, runLength), attribute, x, y);
    bytes.remove_prefix(runLength);
    x += static_cast<std::uint32_t>(runLength);
    if (x < width) continue;
    x = 0;
    // The wrap off the bottom row scrolls only when more output follows.
    if (y + 1 == height)
      rt.screen.pendingWrap = true;
    else
      ++y;
  }
  const bool wrapOwed = rt.screen.pendingWrap;
  setCursor(rt, static_cast<std::int32_t>(x + 1), static_cast<std::int32_t>(y + 1));
  rt.screen.pendingWrap = wrapOwed;
}

void printText(Runtime& rt, std::string_view text) {
  if (text.empty()) return;
  writeAtCursor(rt, text);
}

void printNewLine(Runtime& rt) {
  const ScreenBufferInfo info = screenInfo(rt);
  const std::int32_t y = info.cursorPosition.y;
  const std::int32_t height = info.size.y;
  if (y + 1 != height) {
    setCursor(rt, 1, y + 2);
    return;
  }
  const bool wrapOwed = rt.screen.pendingWrap;
  rt.screen.pendingWrap = false;
  if (wrapOwed) scrollUp(rt);
  scrollUp(rt);
  setCursor(rt, 1, height);
}

void scrollUp(Runtime& rt) {
  rt.console.scrollUpOneRow(CharCell{' ', rt.screen.attribute()});
}

void setCursor(Runtime& rt, std::int32_t column, std::int32_t row) {
  const ScreenBufferInfo info = screenInfo(rt);
  if (column < 1 || column > info.size.x) column = info.cursorPosition.x + 1;
  if (row < 1 || row > info.size.y) row = info.cursorPosition.y + 1;
  rt.console.setCursorPosition(cellAt(static_cast<std::uint32_t>(column - 1),
                                      static_cast<std::uint32_t>(row - 1)));
  rt.screen.pendingWrap = false;
}

void homeCursor(Runtime& rt) { setCursor(rt, 1, 1); }

void nextZone(Runtime& rt) {
  const std::uint32_t column = cursorPosition(rt).column;
  const std::uint32_t blanks = ZONE_WIDTH - column % ZONE_WIDTH;
  printSpaces(rt, static_cast<std::int32_t>(blanks));
}

void printSpaces(Runtime& rt, std::int32_t count) {
  while (count > 0) {
    const auto run = static_cast<std::size_t>(std::min<std::int32_t>(count, 16));
    writeAtCursor(rt, SIXTEEN_BLANKS.substr(0, run));
    count -= static_cast<std::int32_t>(run);
  }
}

void setColor(Runtime& rt, std::int32_t fillCount, std::uint32_t foreground,
              std::uint32_t background) {
  if (foreground < 16) rt.screen.foreground = foreground;
  if (background < 16) rt.screen.background = background;
  const std::uint16_t attribute = rt.screen.attribute();
  rt.console.setTextAttribute(attribute);

  const ScreenExtent window = windowSize(rt);
  const std::int64_t windowArea = std::int64_t{window.width} * window.height;
  if (fillCount < 1 || fillCount > windowArea) return;
  const CursorCell cursor = cursorPosition(rt);
  rt.console.fillOutputAttribute(attribute, static_cast<std::uint32_t>(fillCount),
                                 cellAt(cursor.column, cursor.row));
}

void clearScreen(Runtime& rt) {
  tempHideCursor(rt);
  const ScreenExtent buffer = bufferSize(rt);
  const std::uint32_t cellCount = std::uint32_t{buffer.width} * buffer.height;
  rt.console.fillOutputCharacter(' ', cellCount, cellAt(0, 0));
  rt.console.fillOutputAttribute(rt.screen.attribute(), cellCount, cellAt(0, 0));
  homeCursor(rt);
  for (int i = 0; i < 16; ++i) printSpaces(rt, 4);
  homeCursor(rt);
  restoreCursor(rt);
}

void tempHideCursor(Runtime& rt) {
  if (!rt.screen.cursorShape.visible) return;
  applyCursorShape(rt, {rt.screen.cursorShape.size, false});
  rt.screen.cursorRestorePending = true;
}

void tempShowCursor(Runtime& rt) {
  if (rt.screen.cursorShape.visible) return;
  applyCursorShape(rt, {rt.screen.cursorShape.size, true});
  rt.screen.cursorRestorePending = true;
}

void restoreCursor(Runtime& rt) {
  if (!rt.screen.cursorRestorePending) return;
  applyCursorShape(rt, rt.screen.cursorShape);
  rt.screen.cursorRestorePending = false;
}

}  // namespace kestrune
