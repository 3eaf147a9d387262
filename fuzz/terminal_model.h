// A small terminal for the fuzz targets: it takes the bytes the screen
// renderer sends and keeps the picture a terminal would show. It knows only
// what the renderer may send (UTF-8 glyphs, CR, LF, and the CSI sequences
// for colours, cursor moves, automatic margins and cursor visibility);
// anything else is a fault of the renderer and stops the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace kestrune::fuzz {

class TerminalModel {
 public:
  /// What a cell shows: a glyph and a console attribute (foreground + 16 x
  /// background, the terminal's default colours counting as 7 on 0).
  struct Cell {
    char32_t glyph = UNKNOWN_GLYPH;
    std::uint8_t colours = 0x07;
  };

  /// A glyph no renderer sends: what a cell holds before anything drew it.
  static constexpr char32_t UNKNOWN_GLYPH = 0x10FFFF;

  /// The terminal takes a new size. Its picture is lost, as a resized
  /// terminal's picture cannot be relied on; the cursor stays inside.
  void resize(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
    x_ = x_ < width ? x_ : width - 1;
    y_ = y_ < height ? y_ : height - 1;
    wrapPending_ = false;
  }

  void feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) at = step(bytes, at);
    require(utf8Left_ == 0);  // the renderer never sends half a glyph
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int cursorX() const { return x_; }
  int cursorY() const { return y_; }
  bool cursorVisible() const { return cursorVisible_; }
  const Cell& at(int x, int y) const { return cells_[index(x, y)]; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  std::size_t step(std::string_view bytes, std::size_t at) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (utf8Left_ > 0) return continueGlyph(byte, at);
    if (byte == 0x1B) return controlSequence(bytes, at);
    if (byte == '\r') {
      x_ = 0;
      wrapPending_ = false;
    } else if (byte == '\n') {
      lineFeed();
    } else if (byte < 0x20 || byte == 0x7F) {
      require(false);  // no other control byte is ever sent
    } else if (byte < 0x80) {
      print(byte);
    } else {
      startGlyph(byte);
    }
    return at + 1;
  }

  void startGlyph(std::uint8_t byte) {
    if ((byte & 0xE0U) == 0xC0U) {
      glyph_ = byte & 0x1FU;
      utf8Left_ = 1;
    } else if ((byte & 0xF0U) == 0xE0U) {
      glyph_ = byte & 0x0FU;
      utf8Left_ = 2;
    } else {
      require(false);  // code page 437 needs no four-byte glyph
    }
  }

  std::size_t continueGlyph(std::uint8_t byte, std::size_t at) {
    require((byte & 0xC0U) == 0x80U);
    glyph_ = (glyph_ << 6) | (byte & 0x3FU);
    if (--utf8Left_ == 0) print(glyph_);
    return at + 1;
  }

  // A VT100 with automatic margins on keeps a wrap pending after the last
  // column and wraps (scrolling at the bottom) only at the next glyph; with
  // them off the last column is simply overwritten.
  void print(char32_t glyph) {
    if (wrapPending_) {
      x_ = 0;
      lineFeed();
    }
    cells_[index(x_, y_)] = Cell{glyph, colours_};
    if (x_ + 1 < width_)
      ++x_;
    else
      wrapPending_ = autoWrap_;
  }

  void lineFeed() {
    wrapPending_ = false;
    if (y_ + 1 < height_) {
      ++y_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + width_);
    cells_.resize(cells_.size() + static_cast<std::size_t>(width_), Cell{' ', colours_});
  }

  std::size_t controlSequence(std::string_view bytes, std::size_t at) {
    require(at + 1 < bytes.size() && bytes[at + 1] == '[');
    std::size_t end = at + 2;
    const bool privateMode = end < bytes.size() && bytes[end] == '?';
    if (privateMode) ++end;
    std::vector<int> numbers;
    int number = -1;
    for (; end < bytes.size() && (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'));
         ++end) {
      if (bytes[end] == ';') {
        numbers.push_back(number);
        number = -1;
        continue;
      }
      number = (number < 0 ? 0 : number) * 10 + (bytes[end] - '0');
      require(number < 100000);
    }
    numbers.push_back(number);
    require(end < bytes.size());
    const char final = bytes[end];
    if (privateMode)
      setMode(numbers, final);
    else
      apply(numbers, final);
    return end + 1;
  }

  void setMode(const std::vector<int>& numbers, char final) {
    require(numbers.size() == 1 && (final == 'h' || final == 'l'));
    const bool on = final == 'h';
    if (numbers[0] == 7) {
      autoWrap_ = on;
      wrapPending_ = false;
    } else {
      require(numbers[0] == 25);
      cursorVisible_ = on;
    }
  }

  void apply(const std::vector<int>& numbers, char final) {
    switch (final) {
      case 'm':
        for (const int code : numbers) selectRendition(code);
        return;
      case 'H':
        require(numbers.size() <= 2);
        moveTo(numbers.size() > 1 ? numbers[1] : -1, numbers[0]);
        return;
      case 'C':
        require(numbers.size() == 1 && numbers[0] >= 1);
        x_ = x_ + numbers[0] < width_ ? x_ + numbers[0] : width_ - 1;
        wrapPending_ = false;
        return;
      default:
        require(false);
    }
  }

  // 1-based; a missing number means 1, and the cursor stops at the edges.
  void moveTo(int column, int row) {
    column = column < 1 ? 1 : column;
    row = row < 1 ? 1 : row;
    x_ = (column < width_ ? column : width_) - 1;
    y_ = (row < height_ ? row : height_) - 1;
    wrapPending_ = false;
  }

  // The renderer's colours: 0 (all default), 39/49 (default foreground and
  // background, taken as 7 on 0), 30-37/90-97 and 40-47/100-107.
  void selectRendition(int code) {
    if (code <= 0) {
      colours_ = 0x07;
    } else if (code == 39) {
      colours_ = static_cast<std::uint8_t>((colours_ & 0xF0U) | 0x07U);
    } else if (code == 49) {
      colours_ = static_cast<std::uint8_t>(colours_ & 0x0FU);
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      const unsigned colour = consoleColour(code % 10) | (code >= 90 ? 8U : 0U);
      colours_ = static_cast<std::uint8_t>((colours_ & 0xF0U) | colour);
    } else {
      require((code >= 40 && code <= 47) || (code >= 100 && code <= 107));
      const unsigned colour = consoleColour(code % 10) | (code >= 100 ? 8U : 0U);
      colours_ = static_cast<std::uint8_t>((colours_ & 0x0FU) | (colour << 4U));
    }
  }

  // ANSI order (bit 0 red, bit 2 blue) to console order (bit 0 blue, bit 2 red).
  static unsigned consoleColour(int ansi) {
    const auto a = static_cast<unsigned>(ansi);
    return ((a & 1U) << 2) | (a & 2U) | ((a & 4U) >> 2);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
  int x_ = 0;
  int y_ = 0;
  bool wrapPending_ = false;
  bool autoWrap_ = true;
  bool cursorVisible_ = true;
  std::uint8_t colours_ = 0x07;
  char32_t glyph_ = 0;
  int utf8Left_ = 0;
};

}  // namespace kestrune::fuzz
