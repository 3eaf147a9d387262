/*
 * Keeps a console's screen in memory as a ring of rows, so a scroll moves a start index instead of
 * copying cells. cellIndex maps a visible (x, y) through topRow_ into cells_, and every cell
 * access goes through it. Each call that changes cells, the cursor or its shape bumps changes_.
 * Input events wait in a deque that pushInput fills and readInput drains.
 */
#include "platform/console_buffer.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace kestrune::platform {

namespace {
constexpr CharCell DEFAULT_CELL{' ', 0x07};

std::int16_t toShort(int value) {
  return static_cast<std::int16_t>(value);
}
}  // namespace

// height_ is declared before windowHeight_, so it is set by the time windowHeight_ reads it; a
// window of 0 or less, or one taller than the buffer, shows every row.
ConsoleBuffer::ConsoleBuffer(int width, int height, int windowHeight)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      windowHeight_(windowHeight > 0 ? std::min(windowHeight, height_) : height_),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), DEFAULT_CELL) {}

std::size_t ConsoleBuffer::cellIndex(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "cell outside the buffer");
  // E.g. 25 rows after one scroll (topRow_ 1): visible row 24 is ring row (1 + 24) % 25 = 0.
  const int ringRow = (topRow_ + y) % height_;
  return static_cast<std::size_t>(ringRow) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x);
}

CharCell& ConsoleBuffer::cellAt(int x, int y) {
  return cells_[cellIndex(x, y)];
}

const CharCell& ConsoleBuffer::cell(int x, int y) const {
  return cells_[cellIndex(x, y)];
}

bool ConsoleBuffer::getScreenBufferInfo(ScreenBufferInfo& info) {
  info.size = {toShort(width_), toShort(height_)};
  info.cursorPosition = cursor_;
  info.attributes = attribute_;
  info.window = {0, 0, toShort(width_ - 1), toShort(windowHeight_ - 1)};
  return true;
}

bool ConsoleBuffer::getCursorInfo(CursorInfo& info) {
  info = cursorInfo_;
  return true;
}

void ConsoleBuffer::setCursorInfo(const CursorInfo& info) {
  // A size of 0 is refused as well, so the unknown shape is never stored.
  if (info.size < 1 || info.size > 100) return;  // the console refuses such a shape
  cursorInfo_ = info;
  ++changes_;
}

void ConsoleBuffer::setCursorPosition(Coord position) {
  if (position.x < 0 || position.x >= width_ || position.y < 0 || position.y >= height_) return;
  cursor_ = position;
  ++changes_;
}

void ConsoleBuffer::setTextAttribute(std::uint16_t attributes) {
  attribute_ = attributes;
}

void ConsoleBuffer::writeOutputRow(std::span<const CharCell> cells, Coord origin) {
  if (origin.y < 0 || origin.y >= height_ || origin.x < 0 || origin.x >= width_) return;
  // E.g. width 80, origin.x 75 and 10 cells: room is 5, so only 5 cells are copied.
  const auto room = static_cast<std::size_t>(width_ - origin.x);
  const std::size_t count = std::min(cells.size(), room);
  // A row is contiguous in the ring: one copy, one index computation.
  std::copy_n(cells.begin(), count,
              cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(origin.x, origin.y)));
  ++changes_;
}

void ConsoleBuffer::scrollUpOneRow(CharCell fill) {
  // The old top row becomes the new bottom row of the ring.
  topRow_ = (topRow_ + 1) % height_;
  // After the step, cellIndex(0, height_ - 1) lands on the ring row that was the top, so that row
  // is blanked in place.
  std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(0, height_ - 1)), width_,
              fill);
  ++changes_;
}

template <class Apply>
void ConsoleBuffer::forEachCellFrom(Coord start, std::uint32_t count, Apply apply) {
  if (start.x < 0 || start.x >= width_ || start.y < 0 || start.y >= height_) return;
  int x = start.x;
  int y = start.y;
  // E.g. width 80, 25 rows, start (70, 24), count 20: ten cells are set before y reaches 25.
  for (std::uint32_t done = 0; done < count && y < height_; ++done) {
    apply(cellAt(x, y));
    if (++x == width_) {
      x = 0;
      ++y;
    }
  }
  // Counted even when count is 0, as long as start lies in the buffer.
  ++changes_;
}

void ConsoleBuffer::fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) {
  forEachCellFrom(start, count, [character](CharCell& c) { c.character = character; });
}

void ConsoleBuffer::fillOutputAttribute(std::uint16_t attributes, std::uint32_t count,
                                        Coord start) {
  forEachCellFrom(start, count, [attributes](CharCell& c) { c.attributes = attributes; });
}

bool ConsoleBuffer::peekInput(InputRecord& record) {
  if (input_.empty()) return false;
  record = input_.front();
  return true;
}

void ConsoleBuffer::readInput() {
  if (!input_.empty()) input_.pop_front();
}

bool ConsoleBuffer::resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<CharCell> resized;
  // Allocating before any member changes leaves the buffer as it was when memory runs short.
  try {
    resized.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   DEFAULT_CELL);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // cell() reads through the ring, so resized holds the rows in visible order and topRow_ can go
  // back to 0.
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x)
      resized[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)] = cell(x, y);
  cells_ = std::move(resized);
  topRow_ = 0;
  width_ = width;
  height_ = height;
  // The window becomes the whole new buffer.
  windowHeight_ = height;
  cursor_ = {toShort(std::min<int>(cursor_.x, width - 1)),
             toShort(std::min<int>(cursor_.y, height - 1))};
  ++changes_;
  return true;
}

}  // namespace kestrune::platform
