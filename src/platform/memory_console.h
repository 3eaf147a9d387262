// A console held in memory: a screen buffer of cells, a cursor, a cursor
// shape, a current attribute and a queue of input events. It has every effect
// of the real console calls the program makes. Tests drive it directly; the
// POSIX back end shows it on a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kestrune::platform {

class MemoryConsole final : public Console {
 public:
  /// A buffer of `width` x `height` cells (each at least 1), blank in 0x07,
  /// with the cursor in the top-left cell. The window shows the top
  /// `windowHeight` rows (all of them when 0).
  MemoryConsole(int width, int height, int windowHeight = 0);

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
  /// Returns at once when an event is queued; otherwise the script answers:
  /// the idle handler runs, as time passing would bring the next keys.
  void waitForInput() override;

  int width() const { return width_; }
  int height() const { return height_; }
  Coord cursor() const { return cursor_; }
  std::uint16_t textAttribute() const { return attribute_; }
  CursorInfo cursorShape() const { return cursorInfo_; }
  const CharCell& cell(int x, int y) const;
  /// The characters of row `y`, one byte per cell.
  std::string rowText(int y) const;
  /// The characters of row `y` without the blanks at its end.
  std::string trimmedRowText(int y) const;

  /// Takes a new size; the top-left content stays and the cursor is pulled
  /// into the buffer. New cells are blank in 0x07. False, with the buffer
  /// as it was, when there is no memory for the new size.
  bool resize(int width, int height);
  /// Makes getCursorInfo fail (a console that reports no cursor shape).
  void setCursorInfoFails(bool fails) { cursorInfoFails_ = fails; }
  /// Makes getScreenBufferInfo fail (a screen that is no console buffer).
  void setScreenInfoFails(bool fails) { screenInfoFails_ = fails; }

  void pushInput(const InputRecord& record) { input_.push_back(record); }
  std::size_t queuedInputCount() const { return input_.size(); }
  /// Called whenever a look finds the input queue empty; a test uses it to
  /// feed the next keys or to end a run whose script is used up.
  void onInputIdle(std::function<void()> handler) { idleHandler_ = std::move(handler); }
  /// How many times a caller waited for input with the queue empty.
  std::uint64_t idleWaits() const { return idleWaits_; }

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
  bool cursorInfoFails_ = false;
  bool screenInfoFails_ = false;
  std::deque<InputRecord> input_;
  std::function<void()> idleHandler_;
  std::uint64_t changes_ = 0;
  std::uint64_t idleWaits_ = 0;
};

}  // namespace kestrune::platform
