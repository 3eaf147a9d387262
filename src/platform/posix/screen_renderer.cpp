// POSIX only: drawing the console's cells on a terminal.
#include "platform/posix/screen_renderer.h"

#include <array>
#include <charconv>

#include "platform/posix/code_page_437.h"

namespace kestrune::platform {

namespace {

// Default colours and attributes, no automatic margins, cursor home.
constexpr std::string_view FULL_DRAW_START = "\x1b[0m\x1b[?7l\x1b[H";
// These turn the terminal's cursor on and off; render sends one only when the wanted visibility
// differs from cursorVisible_, which is unknown after a full draw.
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
// A gap this short on the same row is cheaper redrawn than jumped over.
constexpr int LONGEST_REDRAWN_GAP = 4;

// Twelve chars hold any 32-bit int, sign included; to_chars writes no terminating zero, so only
// the bytes up to its end pointer are appended.
void appendNumber(int value, std::string& out) {
  std::array<char, 12> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// Console colour order (bit 0 blue, bit 2 red) to ANSI order (bit 0 red, bit 2 blue).
int ansiColour(unsigned console) {
  // Bits 0 and 2 swap and bit 1 stays: console 1 (blue) gives 4, and console 6 gives 3.
  return static_cast<int>(((console & 1U) << 2) | (console & 2U) | ((console & 4U) >> 2));
}

void appendColours(std::uint8_t attributes, std::string& out) {
  if (attributes == 0x07) {
    out.append("\x1b[39;49m");  // the console default is the terminal's own default
    return;
  }
  const unsigned foreground = attributes & 0x0FU;
  const unsigned background = attributes >> 4U;
  out.append("\x1b[");
  // Bit 3 picks the bright range: attributes 0x1C give foreground 0xC, 90 + 1 = 91, and background
  // 0x1, 40 + 4 = 44, so ESC[91;44m.
  appendNumber(((foreground & 8U) != 0 ? 90 : 30) + ansiColour(foreground), out);
  out.push_back(';');
  appendNumber(((background & 8U) != 0 ? 100 : 40) + ansiColour(background), out);
  out.push_back('m');
}

// Writes one to three bytes according to the code point's range: U+00E9 gives C3 A9.
void appendUtf8(char32_t character, std::string& out) {
  const auto c = static_cast<std::uint32_t>(character);
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (c >> 6)));
    out.push_back(static_cast<char>(0x80U | (c & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xE0U | (c >> 12)));
    out.push_back(static_cast<char>(0x80U | ((c >> 6) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (c & 0x3FU)));
  }
}

bool isPlain(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

void ScreenRenderer::render(const ScreenFrame& frame, std::string& out) {
  // A new size also forces a full draw, because shown_.at indexes by the old width, so a
  // cell-by-cell comparison would read the wrong cells.
  const bool sameSize = frame.width == shown_.width && frame.height == shown_.height;
  if (redrawAll_ || !sameSize)
    drawAll(frame, out);
  else
    drawChanges(frame, out);
  moveTo(frame, frame.cursor, out);
  if (cursorVisible_ != frame.cursorVisible) {
    out.append(frame.cursorVisible ? SHOW_CURSOR : HIDE_CURSOR);
    cursorVisible_ = frame.cursorVisible;
  }
  shown_.width = frame.width;
  shown_.height = frame.height;
  // The frame's cells are copied so that the next render compares against what the terminal now
  // shows.
  shown_.cells.assign(frame.cells.begin(), frame.cells.end());
  redrawAll_ = false;
}

void ScreenRenderer::drawAll(const ScreenFrame& frame, std::string& out) {
  out.append(FULL_DRAW_START);
  // Colours and cursor visibility are forgotten, so the first cell and the end of render state
  // them again rather than trust the terminal's earlier state.
  colours_.reset();
  cursorVisible_.reset();
  for (int y = 0; y < frame.height; ++y) {
    if (y > 0) out.append(rowBreak_ == RowBreak::lf ? "\n" : "\r\n");
    for (int x = 0; x < frame.width; ++x) {
      setColours(frame.at(x, y).attributes, out);
      appendGlyph(frame.at(x, y).character, out);
    }
  }
  // With automatic margins off the cursor stays in the last column; say
  // "unknown" rather than trust every terminal on it.
  cursor_.reset();
}

void ScreenRenderer::drawChanges(const ScreenFrame& frame, std::string& out) {
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.at(x, y) != shown_.at(x, y)) drawCell(frame, x, y, out);
}

void ScreenRenderer::drawCell(const ScreenFrame& frame, int x, int y, std::string& out) {
  moveTo(frame, {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, out);
  setColours(frame.at(x, y).attributes, out);
  appendGlyph(frame.at(x, y).character, out);
  // The terminal moves its cursor one column right after a glyph; in the last column, with
  // automatic margins off, where it lands is left unknown.
  if (x + 1 < frame.width)
    cursor_ = Coord{static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y)};
  else
    cursor_.reset();
}

void ScreenRenderer::moveTo(const ScreenFrame& frame, Coord target, std::string& out) {
  if (cursor_ == target) return;
  // A carriage return reaches column 0 of the same row in a single byte.
  if (cursor_ && cursor_->y == target.y && target.x == 0) {
    out.push_back('\r');
  } else if (cursor_ && cursor_->y == target.y && target.x > cursor_->x) {
    const int gap = target.x - cursor_->x;
    // From column 3 to 6 the gap is 3: rewriting those three unchanged one-byte cells costs 3
    // bytes, while ESC[3C costs 4.
    if (canRedrawGap(frame, *cursor_, gap)) {
      for (int x = cursor_->x; x < target.x; ++x) appendGlyph(frame.at(x, target.y).character, out);
    } else {
      out.append("\x1b[");
      appendNumber(gap, out);
      out.push_back('C');
    }
  } else {
    // Otherwise the move is absolute; the terminal counts rows and columns from 1, so (0,0)
    // becomes ESC[1;1H.
    out.append("\x1b[");
    appendNumber(target.y + 1, out);
    out.push_back(';');
    appendNumber(target.x + 1, out);
    out.push_back('H');
  }
  cursor_ = target;
}

// Redrawing is only right for cells the terminal already shows as they are
// now, in the colours in force, each one byte long.
bool ScreenRenderer::canRedrawGap(const ScreenFrame& frame, Coord from, int count) const {
  // With the colours in force unknown, a rewritten cell could appear in the wrong colours.
  if (count > LONGEST_REDRAWN_GAP || !colours_) return false;
  for (int x = from.x; x < from.x + count; ++x) {
    const CharCell& cell = frame.at(x, from.y);
    if (cell != shown_.at(x, from.y)) return false;
    if ((cell.attributes & 0xFFU) != *colours_) return false;
    const bool oneByte =
        isPlain(cell.character) || cell.character == 0 || encoding_ == GlyphEncoding::ascii;
    if (!oneByte) return false;
  }
  return true;
}

void ScreenRenderer::setColours(std::uint16_t attributes, std::string& out) {
  const auto colours = static_cast<std::uint8_t>(attributes & 0xFFU);
  if (colours_ == colours) return;
  appendColours(colours, out);
  colours_ = colours;
}

void ScreenRenderer::appendGlyph(std::uint8_t byte, std::string& out) const {
  if (isPlain(byte)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  if (byte == 0) {
    out.push_back(' ');
    return;
  }
  switch (encoding_) {
    case GlyphEncoding::utf8:
      // Bytes outside the plain range are shown by their code page 437 glyph, written as UTF-8.
      appendUtf8(glyphOfByte(byte), out);
      return;
    case GlyphEncoding::ascii:
      out.push_back('?');
      return;
  }
}

}  // namespace kestrune::platform
