/*
 * Checks the bytes a screen renderer sends for a frame of character cells by feeding them to a
 * terminal model, then comparing the model's picture, colours and cursor with the frame. The
 * Terminal helper pairs one renderer with one model and checks every render for model faults. The
 * DrawnScreen fixture starts from a fully drawn 80 by 25 screen, so later renders need only send
 * what changed. Size limits on the output test that unchanged cells, colours and cursor state cost
 * little or nothing, while exact byte strings pin down the full picture and each row break.
 * Parameterised tables cover colour attributes and the byte-to-glyph mapping for each encoding.
 */
#include "platform/posix/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/terminal_model.h"

namespace kestrune::platform {
namespace {

using testing::TerminalModel;

// Cells are row-major blanks; the default 0x07 is the attribute the Colours table shows in the
// terminal's own colours, so a frame of it needs no explicit colour codes.
ScreenFrame blankFrame(int width, int height, std::uint16_t attributes = 0x07) {
  ScreenFrame frame;
  frame.width = width;
  frame.height = height;
  frame.cells.assign(static_cast<std::size_t>(width * height), CharCell{' ', attributes});
  return frame;
}

// The index is y * width + x, so (10, 5) on an 80-wide frame is cell 410; x and y must lie inside
// the frame, since nothing here checks them.
CharCell& cellOf(ScreenFrame& frame, int x, int y) {
  return frame.cells[static_cast<std::size_t>(y * frame.width + x)];
}

// Searching again from one past each match counts overlapping matches, so "aa" occurs twice in
// "aaa"; an empty text gives 0.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

/// How many colour changes `bytes` hold, resets included.
std::size_t colourChanges(const std::string& bytes) {
  // A CSI start counts only when the bytes after it, past digits, semicolons and '?', end in 'm':
  // "\x1b[97;44m" counts, while "\x1b[6;11H", "\x1b[?25h" and a sequence cut off at the end of the
  // bytes do not.
  std::size_t count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t final = bytes.find_first_not_of("0123456789;?", at + 2);
    if (final != std::string::npos && bytes[final] == 'm') ++count;
  }
  return count;
}

/// A renderer and the terminal it draws on, which starts the way a user's
/// terminal does: margins on, nothing known of its picture.
class Terminal {
 public:
  // The model starts at whatever size its default constructor gives; show resizes it to each frame
  // before feeding any bytes.
  explicit Terminal(GlyphEncoding encoding = GlyphEncoding::utf8) : renderer(encoding) {}

  /// Renders `frame` onto the terminal; returns the bytes sent.
  std::string show(const ScreenFrame& frame) {
    // Resizing first makes the bytes of a new-size frame play on a screen of that size; the
    // renderer is not told and must notice the change from the frame itself.
    if (frame.width != model.width() || frame.height != model.height())
      model.resize(frame.width, frame.height);
    std::string bytes;
    renderer.render(frame, bytes);
    model.feed(bytes);
    // Every render is checked here, so each test also requires that the model accepts all bytes
    // and counts no last-column writes while margins are on.
    EXPECT_FALSE(model.faulty()) << model.fault();
    EXPECT_EQ(model.lastColumnWritesWithMargins(), 0);
    return bytes;
  }

  /// Expects the terminal to show `frame`'s glyphs (ASCII only) and
  /// colours, and its cursor.
  void expectShows(const ScreenFrame& frame) const {
    // Only the low byte of each attribute is compared, as the Colours table says higher bits are
    // not drawn; the cell byte is compared directly as a code point, which matches only for ASCII.
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const CharCell& cell = frame.cells[static_cast<std::size_t>(y * frame.width + x)];
        EXPECT_EQ(model.at(x, y).glyph, static_cast<char32_t>(cell.character)) << x << "," << y;
        EXPECT_EQ(model.at(x, y).colours, cell.attributes & 0xFFU) << x << "," << y;
      }
    EXPECT_EQ(model.cursorX(), frame.cursor.x);
    EXPECT_EQ(model.cursorY(), frame.cursor.y);
    EXPECT_EQ(model.cursorVisible(), frame.cursorVisible);
  }

  ScreenRenderer renderer;
  TerminalModel model;
};

// The 2000 cells allow at most 2600 bytes, leaving 600 for control sequences, and the colour
// sequence for 0x1F must be sent once, not once per row or per cell.
TEST(ScreenRenderer, FullScreenOfOneColourIsCheap) {
  Terminal terminal;
  const ScreenFrame frame = blankFrame(80, 25, 0x1F);
  const std::string out = terminal.show(frame);
  EXPECT_LE(static_cast<double>(out.size()), 1.3 * 80 * 25);
  EXPECT_EQ(occurrences(out, "\x1b[97;44m"), 1U);
  terminal.expectShows(frame);
}

// The 'Z' in the last cell of a 4 by 2 frame checks that the first picture reaches the
// bottom-right corner, and that margins stay off once it is drawn.
TEST(ScreenRenderer, FirstPictureDrawsEveryCellWithMarginsOff) {
  Terminal terminal;
  ScreenFrame frame = blankFrame(4, 2);
  cellOf(frame, 3, 1).character = 'Z';  // the bottom-right cell
  terminal.show(frame);
  EXPECT_TRUE(terminal.model.everyCellDrawn());
  EXPECT_EQ(terminal.model.text(), U"       Z");
  EXPECT_FALSE(terminal.model.autoWrap());
  terminal.expectShows(frame);
}

// TERMINAL_RESTORE is fed straight to the model after a picture that turned margins off, set a
// non-default background and hid the cursor, so it alone must undo each of those.
TEST(ScreenRenderer, RestoreTurnsMarginsOnResetsColoursShowsCursor) {
  Terminal terminal;
  ScreenFrame frame = blankFrame(4, 2, 0x4E);
  frame.cursorVisible = false;
  terminal.show(frame);
  ASSERT_FALSE(terminal.model.pen().defaultBackground);
  terminal.model.feed(TERMINAL_RESTORE);
  EXPECT_FALSE(terminal.model.faulty()) << terminal.model.fault();
  EXPECT_TRUE(terminal.model.autoWrap());
  EXPECT_TRUE(terminal.model.pen().defaultForeground);
  EXPECT_TRUE(terminal.model.pen().defaultBackground);
  EXPECT_TRUE(terminal.model.cursorVisible());
}

class DrawnScreen : public ::testing::Test {
 protected:
  // A full first picture with the cursor at the origin, so each test starts with the renderer and
  // the model agreeing on every cell.
  void SetUp() override {
    frame_ = blankFrame(80, 25);
    frame_.cursor = {0, 0};
    terminal_.show(frame_);
  }
  std::string next() { return terminal_.show(frame_); }

  Terminal terminal_;
  ScreenFrame frame_;
};

// With the frame unchanged, the renderer must send not even a cursor move or a colour reset.
TEST_F(DrawnScreen, NothingNewCostsNothing) {
  EXPECT_EQ(next(), "");
}

// The cell (10, 5) is row 6, column 11 in 1-based terminal coordinates, so the bound is 8 bytes;
// the cursor lands on (11, 5) after 'x' is written, so no further move fits in it.
TEST_F(DrawnScreen, OneCellChangeIsACursorMoveAndTheCell) {
  cellOf(frame_, 10, 5).character = 'x';
  frame_.cursor = {11, 5};  // as after typing it
  const std::string out = next();
  terminal_.expectShows(frame_);
  EXPECT_LE(out.size(), std::string("\x1b[6;11Hx").size());
}

// The cursor stays at (0, 0) while the cell (10, 5) changes, so after drawing 'x' the renderer
// must move the terminal's cursor back.
TEST_F(DrawnScreen, CursorGoesBackWhereTheConsoleHasIt) {
  cellOf(frame_, 10, 5).character = 'x';
  next();
  terminal_.expectShows(frame_);
}

// Exactly two means one colour change per run of four cells, with no repeat inside a run and no
// reset after it.
TEST_F(DrawnScreen, ColourIsSentOnlyWhenItChanges) {
  for (int x = 0; x < 4; ++x) cellOf(frame_, x, 3) = {'a', 0x1F};
  for (int x = 4; x < 8; ++x) cellOf(frame_, x, 3) = {'b', 0x4E};
  frame_.cursor = {8, 3};
  EXPECT_EQ(colourChanges(next()), 2U);
  terminal_.expectShows(frame_);
}

// From the cursor at (0, 0), two blanks reach 'a'; the 15 cells between 'b' and 'c' would cost 15
// bytes, against 5 for "\x1b[15C".
TEST_F(DrawnScreen, ShortGapIsRedrawnLongGapIsJumped) {
  cellOf(frame_, 2, 0).character = 'a';
  cellOf(frame_, 4, 0).character = 'b';
  cellOf(frame_, 20, 0).character = 'c';
  frame_.cursor = {21, 0};
  const std::string out = next();
  terminal_.expectShows(frame_);
  // The two blanks before 'a' and the one before 'b' cost less than a move;
  // the 15 before 'c' cost more.
  EXPECT_LE(out.size(), std::string("  a b\x1b[15Cc").size());
}

TEST_F(DrawnScreen, BottomRightCellThenCursorMovesAbsolutely) {
  cellOf(frame_, 79, 24).character = 'x';
  frame_.cursor = {5, 24};
  // The terminal may leave its cursor anywhere after the last column: the
  // model refuses a relative move there.
  next();
  terminal_.expectShows(frame_);
}

// The second render must be empty, which shows the renderer remembers the visibility it last sent.
TEST_F(DrawnScreen, CursorVisibilityIsSentOnChangeOnly) {
  frame_.cursorVisible = false;
  EXPECT_FALSE(next().empty());
  EXPECT_FALSE(terminal_.model.cursorVisible());
  EXPECT_EQ(next(), "");
  frame_.cursorVisible = true;
  next();
  EXPECT_TRUE(terminal_.model.cursorVisible());
  terminal_.expectShows(frame_);
}

// A fresh model stands for a terminal whose picture and margin state are lost; redrawAll makes the
// renderer forget what it believes is shown, so the unchanged frame is drawn whole and margins are
// turned off again.
TEST_F(DrawnScreen, RedrawAllDrawsEveryCellAgain) {
  terminal_.model = TerminalModel(80, 25);  // the picture is lost, margins on
  terminal_.renderer.redrawAll();
  next();
  EXPECT_TRUE(terminal_.model.everyCellDrawn());
  EXPECT_FALSE(terminal_.model.autoWrap());
  terminal_.expectShows(frame_);
}

// A size change alone, with no redrawAll, must make the next render draw every cell.
TEST_F(DrawnScreen, NewSizeDrawsEveryCell) {
  frame_ = blankFrame(100, 30);
  next();
  EXPECT_TRUE(terminal_.model.everyCellDrawn());
  terminal_.expectShows(frame_);
}

struct RowBreakCase {
  RowBreak rowBreak;
  const char* between;  ///< the bytes written between two rows
};

class RowBreaks : public ::testing::TestWithParam<RowBreakCase> {};

// A full picture puts the row break between its rows and nowhere else.
TEST_P(RowBreaks, SeparateTheRowsOfAFullPicture) {
  // This is rendered without the Terminal helper so the output can be compared byte for byte: a
  // reset, margins off, home, the default colours sent once for an all-0x07 frame, and the rows
  // with the break only between them. Then come a move to row 1, column 1 and the cursor shown.
  ScreenRenderer renderer(GlyphEncoding::utf8, GetParam().rowBreak);
  ScreenFrame frame = blankFrame(2, 3);
  const std::string glyphs = "abcdef";
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    frame.cells[i].character = static_cast<std::uint8_t>(glyphs[i]);
  std::string out;
  renderer.render(frame, out);
  const std::string between = GetParam().between;
  EXPECT_EQ(out, "\x1b[0m\x1b[?7l\x1b[H\x1b[39;49mab" + between + "cd" + between +
                     "ef\x1b[1;1H\x1b[?25h");
}

INSTANTIATE_TEST_SUITE_P(Terminals, RowBreaks,
                         ::testing::Values(RowBreakCase{RowBreak::crLf, "\r\n"},
                                           RowBreakCase{RowBreak::lf, "\n"}));

// terminalDefault says whether the cell must use the terminal's default colours rather than
// explicit ones; in the table only attribute 0x07, after masking, maps that way.
struct ColourCase {
  std::uint16_t attributes;
  std::uint8_t shown;  ///< the colours the terminal shows, as an attribute
  bool terminalDefault;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

// A 1 by 1 frame makes its one cell the whole picture, so the shown colours and the use of
// defaults come from that attribute alone.
TEST_P(Colours, FollowTheConsoleToAnsiRule) {
  Terminal terminal;
  terminal.show(blankFrame(1, 1, GetParam().attributes));
  const TerminalModel::Cell& cell = terminal.model.at(0, 0);
  EXPECT_EQ(cell.colours, GetParam().shown);
  EXPECT_EQ(cell.defaultForeground, GetParam().terminalDefault);
  EXPECT_EQ(cell.defaultBackground, GetParam().terminalDefault);
}

INSTANTIATE_TEST_SUITE_P(Attributes, Colours,
                         ::testing::Values(ColourCase{0x07, 0x07, true},   // the terminal's own
                                           ColourCase{0x1F, 0x1F, false},  // white on blue
                                           ColourCase{0x0F, 0x0F, false},  // bright white on black
                                           ColourCase{0x70, 0x70, false},  // black on grey
                                           ColourCase{0x00, 0x00, false},  // black on black
                                           ColourCase{0x4E, 0x4E, false},  // yellow on red
                                           ColourCase{0x21, 0x21, false},  // blue on green
                                           ColourCase{0x53, 0x53, false},  // cyan on magenta
                                           ColourCase{0x8C, 0x8C, false},  // light red on grey
                                           ColourCase{0xF7, 0xF7, false},  // grey on white
                                           // bits above the colours are not drawn
                                           ColourCase{0x107, 0x07, true}));

// byte is the cell's character, and shown is the glyph the model must hold for it under encoding.
struct GlyphCase {
  std::uint8_t byte;
  GlyphEncoding encoding;
  char32_t shown;
};

class Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, ShowTheCodePageCharacter) {
  Terminal terminal(GetParam().encoding);
  ScreenFrame frame = blankFrame(1, 1);
  frame.cells[0].character = GetParam().byte;
  terminal.show(frame);
  EXPECT_EQ(terminal.model.at(0, 0).glyph, GetParam().shown);
}

// Under utf8, control bytes such as 0x0A, 0x0D and 0x1B get non-control code points, so they never
// reach the terminal raw, where they would move the cursor or start a sequence; 0x00 is a blank in
// both encodings.
INSTANTIATE_TEST_SUITE_P(Bytes, Glyphs,
                         ::testing::Values(GlyphCase{'A', GlyphEncoding::utf8, U'A'},
                                           GlyphCase{'~', GlyphEncoding::utf8, U'~'},
                                           GlyphCase{0x00, GlyphEncoding::utf8, U' '},
                                           GlyphCase{0x01, GlyphEncoding::utf8, U'\u263A'},
                                           GlyphCase{0x09, GlyphEncoding::utf8, U'\u25CB'},
                                           GlyphCase{0x0A, GlyphEncoding::utf8, U'\u25D9'},
                                           GlyphCase{0x0D, GlyphEncoding::utf8, U'\u266A'},
                                           GlyphCase{0x1B, GlyphEncoding::utf8, U'\u2190'},
                                           GlyphCase{0x7F, GlyphEncoding::utf8, U'\u2302'},
                                           GlyphCase{0x82, GlyphEncoding::utf8, U'\u00E9'},
                                           GlyphCase{0xC4, GlyphEncoding::utf8, U'\u2500'},
                                           GlyphCase{0xDB, GlyphEncoding::utf8, U'\u2588'},
                                           GlyphCase{0xE9, GlyphEncoding::utf8, U'\u0398'},
                                           GlyphCase{0xFF, GlyphEncoding::utf8, U'\u00A0'},
                                           GlyphCase{'A', GlyphEncoding::ascii, U'A'},
                                           GlyphCase{0x00, GlyphEncoding::ascii, U' '},
                                           GlyphCase{0x09, GlyphEncoding::ascii, U'?'},
                                           GlyphCase{0x7F, GlyphEncoding::ascii, U'?'},
                                           GlyphCase{0xE9, GlyphEncoding::ascii, U'?'}));

}  // namespace
}  // namespace kestrune::platform
