#include "support/terminal_model.h"

namespace kestrune::testing {
namespace {

// ANSI order (bit 0 red, bit 2 blue) to console order (bit 0 blue, bit 2 red).
unsigned consoleColour(int ansi) {
  const auto a = static_cast<unsigned>(ansi);
  return ((a & 1U) << 2) | (a & 2U) | ((a & 4U) >> 2);
}

}  // namespace

void TerminalModel::resize(int width, int height) {
  width_ = width;
  height_ = height;
  cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
  x_ = x_ < width ? x_ : width - 1;
  y_ = y_ < height ? y_ : height - 1;
  columnKnown_ = true;
}

void TerminalModel::feed(std::string_view bytes) {
  std::size_t at = 0;
  while (!faulty() && at < bytes.size()) at = step(bytes, at);
  expect(utf8Left_ == 0, "half a glyph");
}

std::u32string TerminalModel::row(int y) const {
  std::u32string out;
  for (int x = 0; x < width_; ++x) out.push_back(at(x, y).glyph);
  return out;
}

std::u32string TerminalModel::text() const {
  std::u32string out;
  for (int y = 0; y < height_; ++y) out += row(y);
  return out;
}

bool TerminalModel::everyCellDrawn() const {
  for (const Cell& cell : cells_)
    if (cell.glyph == UNKNOWN_GLYPH) return false;
  return true;
}

bool TerminalModel::expect(bool condition, const char* what) {
  if (!condition && fault_.empty()) fault_ = what;
  return condition;
}

std::size_t TerminalModel::step(std::string_view bytes, std::size_t at) {
  const auto byte = static_cast<std::uint8_t>(bytes[at]);
  if (utf8Left_ > 0) {
    continueGlyph(byte);
  } else if (byte == 0x1B) {
    return controlSequence(bytes, at);
  } else if (byte == '\r') {
    x_ = 0;
    columnKnown_ = true;
  } else if (byte == '\n') {
    lineFeed();
  } else if (byte < 0x20 || byte == 0x7F) {
    expect(false, "a control byte other than CR and LF");
  } else if (byte < 0x80) {
    print(byte);
  } else {
    startGlyph(byte);
  }
  return at + 1;
}

void TerminalModel::startGlyph(std::uint8_t byte) {
  if ((byte & 0xE0U) == 0xC0U) {
    glyph_ = byte & 0x1FU;
    utf8Left_ = 1;
  } else if ((byte & 0xF0U) == 0xE0U) {
    glyph_ = byte & 0x0FU;
    utf8Left_ = 2;
  } else {
    expect(false, "a UTF-8 lead byte code page 437 never needs");
  }
}

void TerminalModel::continueGlyph(std::uint8_t byte) {
  if (!expect((byte & 0xC0U) == 0x80U, "a broken UTF-8 sequence")) return;
  glyph_ = (glyph_ << 6) | (byte & 0x3FU);
  if (--utf8Left_ == 0) print(glyph_);
}

// After the last column a VT100 with automatic margins on keeps a wrap
// pending, and one with them off overwrites that column at the next glyph;
// other terminals differ, so the renderer never draws a glyph there.
void TerminalModel::print(char32_t glyph) {
  if (!expect(columnKnown_, "a glyph after the last column")) return;
  Cell& cell = cells_[index(x_, y_)];
  cell = pen_;
  cell.glyph = glyph;
  if (x_ + 1 < width_) {
    ++x_;
    return;
  }
  columnKnown_ = false;
  if (autoWrap_) ++lastColumnWritesWithMargins_;
}

void TerminalModel::lineFeed() {
  if (y_ + 1 < height_) {
    ++y_;
    return;
  }
  Cell blank = pen_;
  blank.glyph = ' ';
  cells_.erase(cells_.begin(), cells_.begin() + width_);
  cells_.resize(cells_.size() + static_cast<std::size_t>(width_), blank);
}

std::size_t TerminalModel::controlSequence(std::string_view bytes, std::size_t at) {
  if (!expect(at + 1 < bytes.size() && bytes[at + 1] == '[', "an escape that is not CSI"))
    return bytes.size();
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
    if (!expect(number < 100000, "a number too long")) return bytes.size();
  }
  numbers.push_back(number);
  if (!expect(end < bytes.size(), "a control sequence cut short")) return bytes.size();
  const char final = bytes[end];
  if (privateMode)
    setMode(numbers, final);
  else
    apply(numbers, final);
  return end + 1;
}

void TerminalModel::setMode(const std::vector<int>& numbers, char final) {
  if (!expect(numbers.size() == 1 && (final == 'h' || final == 'l'), "an unknown private mode"))
    return;
  const bool on = final == 'h';
  if (numbers[0] == 7) {
    autoWrap_ = on;
  } else if (expect(numbers[0] == 25, "a private mode other than margins and cursor")) {
    cursorVisible_ = on;
  }
}

void TerminalModel::apply(const std::vector<int>& numbers, char final) {
  switch (final) {
    case 'm':
      for (const int code : numbers) selectRendition(code);
      return;
    case 'H':
      if (expect(numbers.size() <= 2, "a cursor position with too many numbers"))
        moveTo(numbers.size() > 1 ? numbers[1] : -1, numbers[0]);
      return;
    case 'C':
      if (!expect(numbers.size() == 1 && numbers[0] >= 1, "a cursor move right of no columns") ||
          !expect(columnKnown_, "a relative move after the last column"))
        return;
      x_ = x_ + numbers[0] < width_ ? x_ + numbers[0] : width_ - 1;
      return;
    default:
      expect(false, "an unknown control sequence");
  }
}

// 1-based; a missing number means 1, and the cursor stops at the edges.
void TerminalModel::moveTo(int column, int row) {
  column = column < 1 ? 1 : column;
  row = row < 1 ? 1 : row;
  x_ = (column < width_ ? column : width_) - 1;
  y_ = (row < height_ ? row : height_) - 1;
  columnKnown_ = true;
}

// The renderer's colours: 0 (all default), 39/49 (default foreground and
// background, taken as 7 on 0), 30-37/90-97 and 40-47/100-107.
void TerminalModel::selectRendition(int code) {
  std::uint8_t& colours = pen_.colours;
  if (code <= 0) {
    pen_ = Cell{};
  } else if (code == 39) {
    colours = static_cast<std::uint8_t>((colours & 0xF0U) | 0x07U);
    pen_.defaultForeground = true;
  } else if (code == 49) {
    colours = static_cast<std::uint8_t>(colours & 0x0FU);
    pen_.defaultBackground = true;
  } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
    const unsigned colour = consoleColour(code % 10) | (code >= 90 ? 8U : 0U);
    colours = static_cast<std::uint8_t>((colours & 0xF0U) | colour);
    pen_.defaultForeground = false;
  } else if (expect((code >= 40 && code <= 47) || (code >= 100 && code <= 107),
                    "an unknown colour")) {
    const unsigned colour = consoleColour(code % 10) | (code >= 100 ? 8U : 0U);
    colours = static_cast<std::uint8_t>((colours & 0x0FU) | (colour << 4U));
    pen_.defaultBackground = false;
  }
}

}  // namespace kestrune::testing
