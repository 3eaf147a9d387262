/*
 * Builds the scripts of screen steps that drive the print engine and replays them one step at a
 * time. Small builders make each ScreenStep. Draw, a seeded generator, feeds randomBytes,
 * randomLength and randomStep, which push text lengths, cursor positions and fills toward the
 * buffer's edges. screenScripts joins the hand-made edgeScripts and the random scripts for each
 * geometry. runStep sends a step to the matching screen operation, and describe turns a step into
 * a readable line.
 */
#include "console/screen_scripts.h"

#include <cstdio>

#include "console/reply_entry.h"
#include "console/screen_output.h"

namespace kestrune::testing {

namespace {

using Kind = ScreenStep::Kind;

// Each builder fills only the fields its kind uses, and a, b and c stay zero otherwise. For echo
// the text holds the single byte that runStep reads.
ScreenStep text(std::string bytes) {
  return {Kind::text, std::move(bytes)};
}
ScreenStep newLine() {
  return {Kind::newLine, {}};
}
ScreenStep zone() {
  return {Kind::zone, {}};
}
ScreenStep color(std::int32_t fill, std::int32_t foreground, std::int32_t background) {
  return {Kind::color, {}, fill, foreground, background};
}
ScreenStep clear() {
  return {Kind::clear, {}};
}
ScreenStep cursor(std::int32_t column, std::int32_t row) {
  return {Kind::cursor, {}, column, row};
}
ScreenStep scroll() {
  return {Kind::scroll, {}};
}
ScreenStep spaces(std::int32_t count) {
  return {Kind::spaces, {}, count};
}
ScreenStep echo(char c) {
  return {Kind::echo, std::string(1, c)};
}
ScreenStep stepBack() {
  return {Kind::stepBack, {}};
}

/// A small generator of our own, so a seed gives the same scripts with
/// every standard library.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : state_(seed) {}
  /// A number from 0 to `bound` - 1.
  std::int32_t below(std::int32_t bound) {
    // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the sequence depends
    // only on the seed.
    state_ = state_ * 1664525U + 1013904223U;
    // The low bits of this kind of generator repeat with short periods, so the value is shifted
    // right by 8 before being reduced. bound must be at least 1.
    return static_cast<std::int32_t>((state_ >> 8) % static_cast<std::uint32_t>(bound));
  }

 private:
  std::uint32_t state_;
};

/// Bytes of every kind: letters, digits, controls that must show as glyphs,
/// and 8-bit bytes.
std::string randomBytes(Draw& draw, std::int32_t length) {
  static constexpr char SPECIAL[] = {'\r', '\n', '\t', '\b', '\a', '\x1A', '\x7F', '\xB0', '\xDB'};
  std::string bytes;
  for (std::int32_t i = 0; i < length; ++i) {
    // On average one byte in five is taken from SPECIAL. The rest are letters, and a second draw
    // adds 32 to make them lower case.
    if (draw.below(5) == 0)
      bytes += SPECIAL[draw.below(sizeof SPECIAL)];
    else
      bytes += static_cast<char>('A' + draw.below(26) + (draw.below(2) ? 32 : 0));
  }
  return bytes;
}

/// A text length that often lands exactly on the row's end or just past it.
std::int32_t randomLength(Draw& draw, const ScreenGeometry& g) {
  // Five equally likely choices; on a 10-column buffer they give 1, 10, 11, 1 to 20, or 1 to 8.
  switch (draw.below(5)) {
    case 0:
      return 1;
    case 1:
      return g.width;
    case 2:
      return g.width + 1;
    case 3:
      return 1 + draw.below(g.width * 2);
    default:
      return 1 + draw.below(8);
  }
}

ScreenStep randomStep(Draw& draw, const ScreenGeometry& g) {
  // Fourteen equally likely outcomes weight the kinds: text 3 in 14; line ends, cursor moves and
  // echoes 2 each; the others 1. Case 7 is a clear one time in four and a scroll otherwise.
  switch (draw.below(14)) {
    case 0:
    case 1:
    case 2:
      return text(randomBytes(draw, randomLength(draw, g)));
    case 3:
    case 4:
      return newLine();
    case 5:
      return zone();
    case 6:
      // Most colour steps fill nothing. One in four fills 0 to width * windowHeight + 1 cells,
      // which can exceed the window. Colours are drawn from 0 to 17, so 16 and 17 test
      // out-of-range values.
      return color(draw.below(4) == 0 ? draw.below(g.width * g.windowHeight + 2) : 0,
                   draw.below(18), draw.below(18));
    case 7:
      return draw.below(4) == 0 ? clear() : scroll();
    case 8:
    case 9:
      // Columns run from -1 to width + 1 and rows from -1 to height + 1, so each axis sometimes
      // falls outside setCursor's 1-based range on either side.
      return cursor(draw.below(g.width + 3) - 1, draw.below(g.height + 3) - 1);
    case 10:
      return spaces(draw.below(40) - 4);
    case 11:
    case 12:
      return echo(static_cast<char>('a' + draw.below(26)));
    default:
      return stepBack();
  }
}

/// Cases picked by hand for the edges each buffer has.
std::vector<ScreenScript> edgeScripts(const ScreenGeometry& g, const std::string& size) {
  // Exactly one row of #, so after cursor(1, h) it ends on the bottom-right cell.
  const std::string row(static_cast<std::size_t>(g.width), '#');
  const std::int32_t w = g.width;
  const std::int32_t h = g.height;
  // The long-text case writes w * (h + 2) + 3 bytes, which is 63 on 10 x 4, more than the buffer
  // holds. The colour case fills exactly width * windowHeight cells and then one more. The
  // control-byte text is built with length 10 so that its embedded NUL is kept.
  return {
      {size + " text fills a row, then a new line",
       g,
       {text(row), newLine(), text("x"), newLine(), newLine()}},
      {size + " text into the bottom-right cell, then text",
       g,
       {cursor(1, h), text(row), text("after")}},
      {size + " text into the bottom-right cell, then a new line",
       g,
       {cursor(1, h), text(row), newLine(), text("z")}},
      {size + " text longer than the buffer",
       g,
       {text(std::string(static_cast<std::size_t>(w * (h + 2) + 3), 'L'))}},
      {size + " zones across the right edge",
       g,
       {zone(), text(" #"), zone(), text("Description"), cursor(w - 9, 1), zone(), zone()}},
      {size + " colours, fills and a clear",
       g,
       {color(0, 15, 1), text("blue"), color(3, 16, 3), color(w * g.windowHeight, 2, 16),
        color(w * g.windowHeight + 1, 4, 5), clear(), text("after"), color(0, 7, 0), clear()}},
      {size + " cursor moves in and out of range",
       g,
       {cursor(0, 2), text("a"), cursor(w + 1, h + 1), text("b"), cursor(w, h), text("c"),
        cursor(-5, 1), text("d"), cursor(3, 0), text("e")}},
      {size + " scrolls keep the colours of their time",
       g,
       {color(0, 14, 4), text("top"), scroll(), color(0, 1, 7), scroll(), newLine(), text("x")}},
      {size + " echo and step back over the row ends",
       g,
       {cursor(w - 1, 1), echo('a'), echo('b'), echo('c'), stepBack(), stepBack(), stepBack(),
        echo('d'), cursor(w, h), echo('e'), stepBack(), echo('f'), stepBack(), stepBack(),
        cursor(1, 1), stepBack(), echo('g')}},
      {size + " control bytes show as glyphs",
       g,
       {text(std::string("a\r\nb\t\b\a\x1A\0c", 10)), spaces(-3), spaces(17), newLine(),
        text("\xB0\xB1\xB2\xDB")}},
  };
}

}  // namespace

std::vector<ScreenGeometry> scriptGeometries() {
  return {{1, 1, 1}, {10, 4, 4}, {80, 25, 25}, {80, 300, 25}};
}

std::vector<ScreenScript> screenScripts(int randomPerGeometry) {
  std::vector<ScreenScript> scripts;
  for (const ScreenGeometry& g : scriptGeometries()) {
    const std::string size = std::to_string(g.width) + "x" + std::to_string(g.height);
    for (ScreenScript& script : edgeScripts(g, size)) scripts.push_back(std::move(script));
    for (int i = 0; i < randomPerGeometry; ++i) {
      // Mixes width, height and index into the seed, so each geometry and index gives the same
      // script on every run.
      Draw draw(static_cast<std::uint32_t>(g.width * 7919 + g.height * 104729 + i));
      ScreenScript script{size + " random " + std::to_string(i), g, {}};
      // Each random script has 20 to 59 steps.
      const std::int32_t length = 20 + draw.below(40);
      for (std::int32_t step = 0; step < length; ++step)
        script.steps.push_back(randomStep(draw, g));
      scripts.push_back(std::move(script));
    }
  }
  return scripts;
}

void runStep(ScreenContext& screen, const ScreenStep& step) {
  switch (step.kind) {
    case Kind::text:
      printText(screen, step.text);
      return;
    case Kind::newLine:
      printNewLine(screen);
      return;
    case Kind::zone:
      nextZone(screen);
      return;
    case Kind::color:
      setColor(screen, step.a, static_cast<std::uint32_t>(step.b),
               static_cast<std::uint32_t>(step.c));
      return;
    case Kind::clear:
      clearScreen(screen);
      return;
    case Kind::cursor:
      setCursor(screen, step.a, step.b);
      return;
    case Kind::scroll:
      scrollUp(screen);
      return;
    case Kind::spaces:
      printSpaces(screen, step.a);
      return;
    case Kind::echo:
      // Converted through uint8_t so that a byte above 0x7F reaches echoChar as its value and not
      // as a negative char.
      echoChar(screen, static_cast<std::uint8_t>(step.text[0]));
      return;
    case Kind::stepBack:
      stepBack(screen);
      return;
  }
}

std::string describe(const ScreenStep& step) {
  std::string shown;
  for (const char c : step.text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes outside 0x20 to 0x7E are shown as \xHH, so a failing step always reads as one
    // printable line; escaped holds the four characters and the terminating NUL.
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  // Formatted for every kind, though only colour, cursor and spaces use them.
  const std::string a = std::to_string(step.a);
  const std::string b = std::to_string(step.b);
  switch (step.kind) {
    case Kind::text:
      return "text \"" + shown + "\"";
    case Kind::newLine:
      return "new line";
    case Kind::zone:
      return "next zone";
    case Kind::color:
      return "colour fill " + a + ", " + b + " on " + std::to_string(step.c);
    case Kind::clear:
      return "clear";
    case Kind::cursor:
      return "cursor to column " + a + ", row " + b;
    case Kind::scroll:
      return "scroll up";
    case Kind::spaces:
      return "spaces " + a;
    case Kind::echo:
      return "echo '" + shown + "'";
    case Kind::stepBack:
      return "step back";
  }
  // Reached only by a kind value outside the enumerators, since every case returns.
  return {};
}

}  // namespace kestrune::testing
