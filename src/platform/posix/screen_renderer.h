// POSIX only: turns the console's cells into the bytes that show them on a
// terminal, sending only what changed since the last picture. Pure: it keeps
// the picture it last produced and does no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kestrune::platform {

/// How glyphs reach the terminal.
enum class GlyphEncoding {
  utf8,   ///< code page 437 glyphs as UTF-8
  ascii,  ///< bytes outside 0x20-0x7E as "?"
};

/// What goes between two rows of a full picture. Exactly CR LF must reach
/// the terminal: one whose output processing adds a CR before each LF
/// (OPOST and ONLCR) is sent the LF alone.
enum class RowBreak {
  crLf,  ///< "\r\n": the terminal sends bytes on as written
  lf,    ///< "\n": the terminal makes it CR LF itself
};

/// What the terminal should show: every cell, row after row, and the cursor.
struct ScreenFrame {
  int width = 0;
  int height = 0;
  std::vector<CharCell> cells;
  Coord cursor;
  bool cursorVisible = true;

  const CharCell& at(int x, int y) const {
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  }
};

/// Sent when the program leaves the terminal: default colours, automatic
/// margins on again, the cursor shown.
inline constexpr std::string_view TERMINAL_RESTORE = "\x1b[0m\x1b[?7h\x1b[?25h";

class ScreenRenderer {
 public:
  explicit ScreenRenderer(GlyphEncoding encoding, RowBreak rowBreak = RowBreak::crLf)
      : encoding_(encoding), rowBreak_(rowBreak) {}

  /// Appends to `out` the bytes that turn the terminal's picture into
  /// `frame`. The first call, the first after redrawAll and the first after
  /// a change of size draw every cell; the others only the changed cells.
  /// Automatic margins are off from the first call on, so the bottom-right
  /// cell never scrolls the terminal.
  void render(const ScreenFrame& frame, std::string& out);
  /// Makes the next render draw every cell: the terminal's picture is lost.
  void redrawAll() { redrawAll_ = true; }
  /// Makes room to keep a picture of `cells` cells; throws std::bad_alloc,
  /// changing nothing, when the memory cannot hold it.
  void reserve(std::size_t cells) { shown_.cells.reserve(cells); }
  /// Gives back memory held beyond the picture kept.
  void releaseSpareMemory() { shown_.cells.shrink_to_fit(); }

 private:
  void drawAll(const ScreenFrame& frame, std::string& out);
  void drawChanges(const ScreenFrame& frame, std::string& out);
  void drawCell(const ScreenFrame& frame, int x, int y, std::string& out);
  void moveTo(const ScreenFrame& frame, Coord target, std::string& out);
  bool canRedrawGap(const ScreenFrame& frame, Coord from, int count) const;
  void setColours(std::uint16_t attributes, std::string& out);
  void appendGlyph(std::uint8_t byte, std::string& out) const;

  GlyphEncoding encoding_;
  RowBreak rowBreak_;
  bool redrawAll_ = true;
  ScreenFrame shown_;
  // What the terminal is in now; nothing when unknown.
  std::optional<std::uint8_t> colours_;
  std::optional<Coord> cursor_;
  std::optional<bool> cursorVisible_;
};

}  // namespace kestrune::platform
