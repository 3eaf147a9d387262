// A small terminal: it takes the bytes the screen renderer sends and keeps
// the picture a terminal would show. It knows only what the renderer may
// send (UTF-8 glyphs, CR, LF, and the CSI sequences for colours, cursor
// moves, automatic margins and cursor visibility); anything else is a fault
// of the renderer, which the model notes and reports, and after which it
// takes no more bytes. After a glyph in the last column a terminal may have
// its cursor anywhere: a relative move or a glyph before CR or an absolute
// move is a fault too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::testing {

class TerminalModel {
 public:
  /// What a cell shows: a glyph and a console attribute (foreground + 16 x
  /// background, the terminal's default colours counting as 7 on 0), and
  /// whether each colour is the terminal's own default.
  struct Cell {
    char32_t glyph = UNKNOWN_GLYPH;
    std::uint8_t colours = 0x07;
    bool defaultForeground = true;
    bool defaultBackground = true;
  };

  /// A glyph no renderer sends: what a cell holds before anything drew it.
  static constexpr char32_t UNKNOWN_GLYPH = 0x10FFFF;

  TerminalModel() = default;
  TerminalModel(int width, int height) { resize(width, height); }

  /// The terminal takes a new size. Its picture is lost, as a resized
  /// terminal's picture cannot be relied on; the cursor stays inside.
  void resize(int width, int height);

  /// Shows `bytes`. A fault stops the model: later bytes change nothing.
  void feed(std::string_view bytes);

  /// Whether the bytes held anything the renderer may not send.
  bool faulty() const { return !fault_.empty(); }
  /// What was wrong with the bytes, empty when nothing was.
  const std::string& fault() const { return fault_; }

  int width() const { return width_; }
  int height() const { return height_; }
  int cursorX() const { return x_; }
  int cursorY() const { return y_; }
  bool cursorVisible() const { return cursorVisible_; }
  /// Whether automatic margins are on.
  bool autoWrap() const { return autoWrap_; }
  /// How many glyphs went into the last column while automatic margins
  /// were on, where some terminals wrap or scroll at once.
  int lastColumnWritesWithMargins() const { return lastColumnWritesWithMargins_; }
  /// The colours the next glyph takes.
  const Cell& pen() const { return pen_; }
  const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
  /// The glyphs of row `y`.
  std::u32string row(int y) const;
  /// The glyphs of every row, one after the other.
  std::u32string text() const;
  /// Whether every cell was drawn since the model began or was resized.
  bool everyCellDrawn() const;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  /// Notes a fault unless `condition` holds; returns `condition`.
  bool expect(bool condition, const char* what);

  std::size_t step(std::string_view bytes, std::size_t at);
  void startGlyph(std::uint8_t byte);
  void continueGlyph(std::uint8_t byte);
  void print(char32_t glyph);
  void lineFeed();
  std::size_t controlSequence(std::string_view bytes, std::size_t at);
  void setMode(const std::vector<int>& numbers, char final);
  void apply(const std::vector<int>& numbers, char final);
  void moveTo(int column, int row);
  void selectRendition(int code);

  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
  int x_ = 0;
  int y_ = 0;
  bool columnKnown_ = true;
  bool autoWrap_ = true;
  int lastColumnWritesWithMargins_ = 0;
  bool cursorVisible_ = true;
  Cell pen_;
  char32_t glyph_ = 0;
  int utf8Left_ = 0;
  std::string fault_;
};

}  // namespace kestrune::testing
