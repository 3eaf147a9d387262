// libFuzzer target for the screen engine and the terminal renderer: random
// screen operations on a buffer of random size, with resizes, and renders in
// between. After every operation the cursor is inside the buffer; after
// every render the picture that the renderer's bytes make on a terminal
// equals the console's cells, colours and cursor, drawn with automatic
// margins off.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/reply_entry.h"
#include "console/screen_output.h"
#include "fuzz_support.h"
#include "platform/posix/code_page_437.h"
#include "platform/posix/screen_renderer.h"
#include "support/terminal_model.h"
#include "support/test_contexts.h"

namespace {

using kestrune::fuzz::require;
using kestrune::platform::GlyphEncoding;
using kestrune::platform::MemoryConsole;
using kestrune::platform::ScreenFrame;
using kestrune::testing::TerminalModel;

constexpr int WIDEST = 300;
constexpr int TALLEST = 40;
// Wide buffers stay low, so one input costs about the same at any width.
constexpr int TALLEST_WIDE = 8;

// Widths above 100 cap the height at TALLEST_WIDE. Width 300 gets heights 1 to 8, while width 100
// still gets 1 to 40.
int heightFor(FuzzedDataProvider& input, int width) {
  return input.ConsumeIntegralInRange(1, width > 100 ? TALLEST_WIDE : TALLEST);
}

ScreenFrame frameOf(const MemoryConsole& console) {
  ScreenFrame frame;
  frame.width = console.width();
  frame.height = console.height();
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) frame.cells.push_back(console.cell(x, y));
  frame.cursor = console.cursor();
  frame.cursorVisible = console.cursorShape().visible;
  return frame;
}

// In UTF-8 each byte maps through glyphOfByte. In ascii, byte 0 shows as a space, 0x20 to 0x7E as
// themselves, and anything else as '?', so 0x80 gives '?'.
char32_t expectedGlyph(std::uint8_t byte, GlyphEncoding encoding) {
  if (encoding == GlyphEncoding::utf8) return kestrune::platform::glyphOfByte(byte);
  if (byte == 0) return U' ';
  return byte >= 0x20 && byte <= 0x7E ? byte : U'?';
}

/// The renderer and the terminal it draws on.
class Terminal {
 public:
  explicit Terminal(GlyphEncoding encoding) : encoding_(encoding), renderer_(encoding) {}

  void show(const MemoryConsole& console) {
    const ScreenFrame frame = frameOf(console);
    // A size change re-dimensions the model, so every cell of the new size must be drawn again and
    // checked afresh; an unchanged size leaves the model's picture from the last render in place
    // for this render's bytes to build on.
    if (frame.width != model_.width() || frame.height != model_.height())
      model_.resize(frame.width, frame.height);
    std::string bytes;
    renderer_.render(frame, bytes);
    model_.feed(bytes);
    require(!model_.faulty());
    // Writing into the last column while automatic margins are on could make a real terminal wrap
    // or scroll, so even one such write counts as a failure.
    require(model_.lastColumnWritesWithMargins() == 0);  // no terminal may scroll
    requireSamePicture(frame);
  }

  /// The terminal lost its picture (it was cleared behind the program's back).
  void forget() {
    // Resizing the model to its own size wipes its picture. redrawAll then makes the next render
    // send every cell again rather than only the changes.
    model_.resize(model_.width(), model_.height());
    renderer_.redrawAll();
  }

 private:
  void requireSamePicture(const ScreenFrame& frame) const {
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const TerminalModel::Cell& shown = model_.at(x, y);
        require(shown.glyph == expectedGlyph(frame.at(x, y).character, encoding_));
        // Only the low byte of the attributes is compared: foreground plus 16 times background,
        // for example 0x1E for yellow on blue.
        require(shown.colours == (frame.at(x, y).attributes & 0xFFU));
      }
    require(model_.cursorX() == frame.cursor.x && model_.cursorY() == frame.cursor.y);
    require(model_.cursorVisible() == frame.cursorVisible);
  }

  GlyphEncoding encoding_;
  kestrune::platform::ScreenRenderer renderer_;
  TerminalModel model_;
};

std::string textOf(FuzzedDataProvider& input) {
  // ConsumeBytesAsString can return fewer than length bytes near the end of the input. The repeat
  // on the next lines still uses length, so a repeated text can be longer than the bytes it
  // consumed.
  const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 600);
  std::string text = input.ConsumeBytesAsString(length);
  // Long texts of one repeated byte reach the run limits cheaply.
  if (!text.empty() && input.ConsumeBool()) text.assign(length, text.front());
  return text;
}

void requireCursorInside(const MemoryConsole& console) {
  require(console.cursor().x >= 0 && console.cursor().x < console.width());
  require(console.cursor().y >= 0 && console.cursor().y < console.height());
}

void applyOne(FuzzedDataProvider& input, kestrune::testing::TestScreen& run, Terminal& terminal) {
  kestrune::ScreenContext& screen = run.screen;
  // Cases 2 and 3 both print text, so printing is drawn twice as often as any other operation.
  // Only 14 reaches the default render.
  switch (input.ConsumeIntegralInRange(0, 14)) {
    case 0:
      // The colour arguments reach below zero, far above 15 and set the top bit, so setColor gets
      // values outside the console's range.
      kestrune::setColor(screen, input.ConsumeIntegralInRange(-2, 3000),
                         input.ConsumeIntegralInRange<std::uint32_t>(0, 17) |
                             (input.ConsumeBool() ? 0x80000000U : 0U),
                         input.ConsumeIntegralInRange<std::uint32_t>(0, 17));
      break;
    case 1:
      kestrune::clearScreen(screen);
      break;
    case 2:
    case 3:
      kestrune::printText(screen, textOf(input));
      break;
    case 4:
      kestrune::printNewLine(screen);
      break;
    case 5:
      kestrune::nextZone(screen);
      break;
    case 6:
      // The range runs two past each edge of the largest buffer, so positions outside the current
      // buffer are tried, and the check after the operation proves they end up inside.
      kestrune::setCursor(screen, input.ConsumeIntegralInRange(-2, WIDEST + 2),
                          input.ConsumeIntegralInRange(-2, TALLEST + 2));
      break;
    case 7:
      // Negative counts and counts wider than any row are tried.
      kestrune::printSpaces(screen, input.ConsumeIntegralInRange(-3, 700));
      break;
    case 8:
      kestrune::scrollUp(screen);
      break;
    case 9: {
      const int width = input.ConsumeIntegralInRange(1, WIDEST);
      // A resize between renders means the next show must cope with a new size.
      run.console.resize(width, heightFor(input, width));
      break;
    }
    case 10:
      kestrune::stepBack(screen);
      break;
    case 11:
      kestrune::echoChar(screen, input.ConsumeIntegral<std::uint8_t>());
      break;
    case 12:
      switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
          kestrune::tempHideCursor(screen);
          break;
        case 1:
          kestrune::tempShowCursor(screen);
          break;
        default:
          kestrune::restoreCursor(screen);
      }
      break;
    case 13:
      terminal.forget();
      break;
    default:
      terminal.show(run.console);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const GlyphEncoding encoding = input.ConsumeBool() ? GlyphEncoding::ascii : GlyphEncoding::utf8;
  const int width = input.ConsumeIntegralInRange(1, WIDEST);
  const int height = heightFor(input, width);
  kestrune::testing::TestScreen run(width, height);
  // Visibility is set directly in the state before the first render, so that render alone must
  // carry it to the terminal.
  run.screen.state.cursorShape.visible = input.ConsumeBool();
  Terminal terminal(encoding);
  // The first show checks the untouched blank console before any operation runs.
  terminal.show(run.console);
  kestrune::fuzz::requireNoExit([&] {
    while (input.remaining_bytes() > 0) {
      applyOne(input, run, terminal);
      // The check runs after every operation, including resizes and renders.
      requireCursorInside(run.console);
    }
  });
  // The final show covers inputs whose last operation was not a render.
  terminal.show(run.console);
  return 0;
}
