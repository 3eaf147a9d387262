// What screen output remembers between calls. The cursor position is not
// part of it: it is always asked of the console.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"

namespace kestrune {

struct ScreenState {
  std::uint32_t foreground = 7;
  std::uint32_t background = 0;
  /// A run filled the bottom-right cell: the scroll its wrap needs is still
  /// owed, and the console cursor waits at column 0 of the bottom row.
  bool pendingWrap = false;
  /// The cursor shape the system considers current.
  platform::CursorInfo cursorShape{10, true};
  /// A temporary cursor change is in force and restoreCursor must undo it.
  bool cursorRestorePending = false;

  /// The print engine's work area: a run's cells are put here before they
  /// go to the console. Kept from run to run, so the cells are set up once
  /// per program and not once per run.
  std::array<platform::CharCell, 256> workArea;

  std::uint16_t attribute() const {
    return static_cast<std::uint16_t>(foreground + 16 * background);
  }
};

}  // namespace kestrune
