// A console held in memory: a screen buffer of cells, a cursor, a cursor
// shape, a current attribute and a queue of input events. It has every effect
// of the real console calls the program makes. The POSIX back end shows it on
// a terminal; the tests' in-memory console is one with a script behind it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/console.h"

namespace kestrune::platform {

class ConsoleBuffer : public Console {
 public:
  /// A buffer of `width` x `height` cells (each at least 1), blank in 0x07,
  /// with the cursor in the top-left cell. The window shows the top
  /// `windowHeight` rows (all of them when 0).
  ConsoleBuffer(int width, int height, int windowHeight = 0);

  bool getScreenBufferInfo(ScreenBufferInfo& info) override;
  bool getCursorInfo(CursorInfo& info) override;
  void setCursorInfo(const CursorInfo& info) override;
  void setCursorPosition(Coord position) override;
  void setTextAttribute(std::uint16_t attributes) override;
  void writeOutputRow(std::span<const CharCell> cells, Coord origin) override;
  void scrollUpOneRow(CharCell fill) override;
  void fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) override;
  void fillOutputAttribute(std::uint16_t attributes, std::uint32_t count, Coord start) override;
  bool peekInput(InputRecord& record) override;
  void readInput() override;
  /// Returns at once: nothing but a push can bring an event to the queue.
  void waitForInput() override {}

  int width() const { return width_; }
  int height() const { return height_; }
  Coord cursor() const { return cursor_; }
  std::uint16_t textAttribute() const { return attribute_; }
  CursorInfo cursorShape() const { return cursorInfo_; }
  const CharCell& cell(int x, int y) const;

  /// Takes a new size; the top-left content stays and the cursor is pulled
  /// into the buffer. New cells are blank in 0x07. False, with the buffer
  /// as it was, when there is no memory for the new size.
  bool resize(int width, int height);

  void pushInput(const InputRecord& record) { input_.push_back(record); }
  std::size_t queuedInputCount() const { return input_.size(); }

  /// Counts every change to the cells, the cursor or its shape, so a
  /// renderer can tell cheaply whether there is anything new to show.
  std::uint64_t changeCount() const { return changes_; }

 private:
  CharCell& cellAt(int x, int y);
  std::size_t cellIndex(int x, int y) const;
  template <class Apply>
  void forEachCellFrom(Coord start, std::uint32_t count, Apply apply);

  int width_;
  int height_;
  int windowHeight_;
  // Rows live in a ring so that scrolling costs one row, not the buffer.
  std::vector<CharCell> cells_;
  int topRow_ = 0;
  Coord cursor_;
  std::uint16_t attribute_ = 0x07;
  CursorInfo cursorInfo_{25, true};
  std::deque<InputRecord> input_;
  std::uint64_t changes_ = 0;
};

}  // namespace kestrune::platform
