// The console functions the program calls, as one small OS-free interface.
// The Win32 back end forwards each call to the real console; the in-memory
// console buffer implements the same effects for the POSIX terminal and the
// tests.
#pragma once

#include <cstdint>
#include <span>

namespace kestrune::platform {

/// A cell position or a size, 0-based, as the console reports it.
struct Coord {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(Coord, Coord) = default;
};

struct SmallRect {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
};

/// One screen cell: an 8-bit character in the console's code page and its attribute.
struct CharCell {
  std::uint8_t character = ' ';
  std::uint16_t attributes = 0x07;
  friend bool operator==(CharCell, CharCell) = default;
};

struct ScreenBufferInfo {
  Coord size;            ///< the whole screen buffer, width and height
  Coord cursorPosition;  ///< 0-based cell of the cursor in the buffer
  std::uint16_t attributes = 0;
  SmallRect window;  ///< the visible part of the buffer
};

struct CursorInfo {
  std::uint32_t size = 0;  ///< percent of the cell, 1..100; 0 means unknown
  bool visible = false;
};

enum class InputEventType : std::uint16_t {
  key = 0x0001,
  mouse = 0x0002,
  windowBufferSize = 0x0004,
  menu = 0x0008,
  focus = 0x0010,
};

/// Control-key state bits of a key event.
inline constexpr std::uint32_t KEY_STATE_RIGHT_ALT = 0x0001;
inline constexpr std::uint32_t KEY_STATE_LEFT_ALT = 0x0002;
inline constexpr std::uint32_t KEY_STATE_RIGHT_CTRL = 0x0004;
inline constexpr std::uint32_t KEY_STATE_LEFT_CTRL = 0x0008;
inline constexpr std::uint32_t KEY_STATE_SHIFT = 0x0010;
inline constexpr std::uint32_t KEY_STATE_NUM_LOCK = 0x0020;
inline constexpr std::uint32_t KEY_STATE_SCROLL_LOCK = 0x0040;
inline constexpr std::uint32_t KEY_STATE_CAPS_LOCK = 0x0080;
inline constexpr std::uint32_t KEY_STATE_ENHANCED = 0x0100;

struct KeyEventRecord {
  bool keyDown = false;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKeyCode = 0;
  std::uint16_t virtualScanCode = 0;
  std::uint8_t character = 0;  ///< the 8-bit character, 0 for a key without one
  std::uint32_t controlKeyState = 0;
  friend bool operator==(const KeyEventRecord&, const KeyEventRecord&) = default;
};

/// One console input event; only key events carry data the program reads.
struct InputRecord {
  InputEventType eventType = InputEventType::key;
  KeyEventRecord key;
  friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

/// The console screen buffer (the `screen` handle) and the console input
/// queue (the `keyboard` handle). Results of output calls are not reported:
/// the program never looks at them.
class Console {
 public:
  virtual ~Console() = default;

  /// Buffer size, cursor cell, attribute and window. False when the screen
  /// is no console screen buffer; `info` is then left as it was.
  virtual bool getScreenBufferInfo(ScreenBufferInfo& info) = 0;
  /// False on failure; `info` is then left as it was.
  virtual bool getCursorInfo(CursorInfo& info) = 0;
  virtual void setCursorInfo(const CursorInfo& info) = 0;
  /// Moves the cursor; a cell outside the buffer is refused and nothing moves.
  virtual void setCursorPosition(Coord position) = 0;
  virtual void setTextAttribute(std::uint16_t attributes) = 0;
  /// Writes the cells into one row from `origin` rightwards, clipped at the
  /// buffer's edge. The cursor does not move.
  virtual void writeOutputRow(std::span<const CharCell> cells, Coord origin) = 0;
  /// Moves rows 1..H-1 up to row 0 (the top row is lost) and fills the
  /// bottom row with `fill`. The cursor does not move.
  virtual void scrollUpOneRow(CharCell fill) = 0;
  /// Writes `character` into `count` cells from `start`, row after row,
  /// stopping at the end of the buffer. Attributes stay.
  virtual void fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) = 0;
  /// Sets `attributes` on `count` cells from `start`, row after row,
  /// stopping at the end of the buffer. Characters stay.
  virtual void fillOutputAttribute(std::uint16_t attributes, std::uint32_t count, Coord start) = 0;

  /// The oldest queued input event, left in the queue. False when the queue
  /// is empty or cannot be read.
  virtual bool peekInput(InputRecord& record) = 0;
  /// Removes the oldest queued input event, if any.
  virtual void readInput() = 0;
  /// Blocks until the input queue may have something new: returns at once
  /// when an event is queued, else sleeps in the OS until one arrives, the
  /// screen changes size or a signal comes. It may return with the queue
  /// still empty, so callers look again.
  virtual void waitForInput() = 0;
};

}  // namespace kestrune::platform
