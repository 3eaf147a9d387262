// Windows only: the console calls on the real Win32 console.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace kestrune::platform {

/// Which console handles the calls go to.
struct Win32ConsoleHandles {
  HANDLE screen = nullptr;    ///< every screen call
  HANDLE keyboard = nullptr;  ///< every input call
  HANDLE stdOut = nullptr;    ///< asked for the cursor shape when the screen knows none
};

/// Forwards each console call to the console function of the same name.
/// Results of output calls are not looked at. Owns none of the handles.
class Win32Console final : public Console {
 public:
  explicit Win32Console(Win32ConsoleHandles handles) : handles_(handles) {}

  bool getScreenBufferInfo(ScreenBufferInfo& info) override;
  /// Asks the screen, then standard output when the screen fails or knows
  /// no shape (size 0). False, with `info` untouched, when neither answers
  /// with a shape.
  bool getCursorInfo(CursorInfo& info) override;
  void setCursorInfo(const CursorInfo& info) override;
  void setCursorPosition(Coord position) override;
  void setTextAttribute(std::uint16_t attributes) override;
  /// One WriteConsoleOutputA per row of up to ROW_CHUNK cells, which covers
  /// every run the print engine writes in one call.
  void writeOutputRow(std::span<const CharCell> cells, Coord origin) override;
  /// Scrolls rows 1..H-1 to row 0 and fills the bottom row with `fill`.
  void scrollUpOneRow(CharCell fill) override;
  void fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) override;
  void fillOutputAttribute(std::uint16_t attributes, std::uint32_t count, Coord start) override;
  /// How long a wait pauses when the console input cannot be waited on, so
  /// that a broken handle does not keep a processor busy either.
  static constexpr DWORD BROKEN_INPUT_PAUSE_MS = 250;

  /// PeekConsoleInputA with room for one event. Never waits.
  bool peekInput(InputRecord& record) override;
  /// ReadConsoleInputA with room for one event. Waits when the queue is
  /// empty, so callers peek first.
  void readInput() override;
  /// Returns at once when an event is queued; otherwise waits on the
  /// console input with no time limit (any record wakes it: a key, a
  /// resize, focus).
  void waitForInput() override;

  static constexpr std::size_t ROW_CHUNK = 256;

 private:
  bool peekOne(InputRecord& record);
  void writeChunk(std::span<const CharCell> cells, Coord origin);

  Win32ConsoleHandles handles_;
  // Reused for every row, so writing allocates nothing.
  std::array<CHAR_INFO, ROW_CHUNK> row_{};
};

}  // namespace kestrune::platform
