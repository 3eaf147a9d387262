// Windows only: the console calls on the real Win32 console.
#include "platform/win32/win32_console.h"

#include <algorithm>
#include <limits>

#include "platform/win32/console_records.h"

namespace kestrune::platform {

namespace {

COORD toCoord(Coord c) {
  return COORD{c.x, c.y};
}
Coord fromCoord(COORD c) {
  return Coord{c.X, c.Y};
}

/// A shape when the handle answers with a nonzero size; nothing otherwise.
bool readCursorShape(HANDLE handle, CursorInfo& info) {
  CONSOLE_CURSOR_INFO shape{};
  if (::GetConsoleCursorInfo(handle, &shape) == FALSE || shape.dwSize == 0) return false;
  info.size = shape.dwSize;
  info.visible = shape.bVisible != FALSE;
  return true;
}

}  // namespace

bool Win32Console::getScreenBufferInfo(ScreenBufferInfo& info) {
  CONSOLE_SCREEN_BUFFER_INFO raw{};
  // A failed query returns false before any field of `info` is written, so the caller keeps what
  // it held.
  if (::GetConsoleScreenBufferInfo(handles_.screen, &raw) == FALSE) return false;
  info.size = fromCoord(raw.dwSize);
  info.cursorPosition = fromCoord(raw.dwCursorPosition);
  info.attributes = raw.wAttributes;
  info.window =
      SmallRect{raw.srWindow.Left, raw.srWindow.Top, raw.srWindow.Right, raw.srWindow.Bottom};
  return true;
}

bool Win32Console::getCursorInfo(CursorInfo& info) {
  if (readCursorShape(handles_.screen, info)) return true;
  return readCursorShape(handles_.stdOut, info);
}

void Win32Console::setCursorInfo(const CursorInfo& info) {
  const CONSOLE_CURSOR_INFO shape{info.size, info.visible ? TRUE : FALSE};
  ::SetConsoleCursorInfo(handles_.screen, &shape);
}

void Win32Console::setCursorPosition(Coord position) {
  ::SetConsoleCursorPosition(handles_.screen, toCoord(position));
}

void Win32Console::setTextAttribute(std::uint16_t attributes) {
  ::SetConsoleTextAttribute(handles_.screen, attributes);
}

void Win32Console::writeOutputRow(std::span<const CharCell> cells, Coord origin) {
  // The limit is the largest SHORT, 32767, because SMALL_RECT coordinates are SHORTs.
  constexpr int LAST_COLUMN = std::numeric_limits<SHORT>::max();
  int x = origin.x;
  // Each chunk starts where the last one ended. For example, 600 cells from x 0 go as 256 at 0,
  // 256 at 256 and 88 at 512. A negative start writes nothing. From x 32700 only 68 cells are sent
  // before x passes the limit.
  while (!cells.empty() && x >= 0 && x <= LAST_COLUMN) {
    // A region's right edge must fit a SHORT; the console clips at the
    // buffer's edge long before that.
    const auto room = static_cast<std::size_t>(LAST_COLUMN - x + 1);
    const std::size_t count = std::min({cells.size(), ROW_CHUNK, room});
    writeChunk(cells.first(count), Coord{static_cast<std::int16_t>(x), origin.y});
    cells = cells.subspan(count);
    x += static_cast<int>(count);
  }
}

void Win32Console::writeChunk(std::span<const CharCell> cells, Coord origin) {
  // The cells are converted into the reused row_ buffer. The caller passes between 1 and ROW_CHUNK
  // cells, so they always fit.
  std::transform(cells.begin(), cells.end(), row_.begin(), win32::toCharInfo);
  const auto count = static_cast<SHORT>(cells.size());
  // The right edge is inclusive: 68 cells at x 32700 end at 32767, which still fits a SHORT.
  SMALL_RECT region{origin.x, origin.y, static_cast<SHORT>(origin.x + count - 1), origin.y};
  ::WriteConsoleOutputA(handles_.screen, row_.data(), COORD{count, 1}, COORD{0, 0}, &region);
}

void Win32Console::scrollUpOneRow(CharCell fill) {
  CONSOLE_SCREEN_BUFFER_INFO raw{};
  // Without the buffer size nothing can be scrolled, so a failed query leaves the screen as it
  // was.
  if (::GetConsoleScreenBufferInfo(handles_.screen, &raw) == FALSE) return;
  const SHORT width = raw.dwSize.X;
  const SHORT height = raw.dwSize.Y;
  if (height <= 1) {
    // No row below the top one to move up: the only row is the bottom row.
    fillOutputCharacter(fill.character, static_cast<std::uint32_t>(width), Coord{0, 0});
    fillOutputAttribute(fill.attributes, static_cast<std::uint32_t>(width), Coord{0, 0});
    return;
  }
  // Rows 1 to H-1 move to row 0 with no clip rectangle, and the console fills the row they vacate,
  // the bottom one, with `blank`. With H 25, rows 1..24 become 0..23 and row 24 is filled.
  const SMALL_RECT moved{0, 1, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  const CHAR_INFO blank = win32::toCharInfo(fill);
  ::ScrollConsoleScreenBufferA(handles_.screen, &moved, nullptr, COORD{0, 0}, &blank);
}

void Win32Console::fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) {
  DWORD written = 0;
  ::FillConsoleOutputCharacterA(handles_.screen, static_cast<CHAR>(character), count,
                                toCoord(start), &written);
}

void Win32Console::fillOutputAttribute(std::uint16_t attributes, std::uint32_t count, Coord start) {
  DWORD written = 0;
  ::FillConsoleOutputAttribute(handles_.screen, attributes, count, toCoord(start), &written);
}

bool Win32Console::peekInput(InputRecord& record) {
  return peekOne(record);
}

void Win32Console::waitForInput() {
  InputRecord queued;
  if (peekOne(queued)) return;
  // A failed wait sleeps BROKEN_INPUT_PAUSE_MS instead. A caller looping on peek and wait then
  // polls four times a second rather than spinning.
  if (::WaitForSingleObject(handles_.keyboard, INFINITE) == WAIT_FAILED)
    ::Sleep(BROKEN_INPUT_PAUSE_MS);
}

bool Win32Console::peekOne(InputRecord& record) {
  INPUT_RECORD raw{};
  DWORD count = 0;
  // A failed peek or an empty queue (count 0) returns false and leaves `record` as it was.
  if (::PeekConsoleInputA(handles_.keyboard, &raw, 1, &count) == FALSE || count != 1) return false;
  record = win32::toInputRecord(raw);
  return true;
}

void Win32Console::readInput() {
  // The event read here is dropped. Callers see it through peekInput first and call this only to
  // take it off the queue.
  INPUT_RECORD raw{};
  DWORD count = 0;
  ::ReadConsoleInputA(handles_.keyboard, &raw, 1, &count);
}

}  // namespace kestrune::platform
