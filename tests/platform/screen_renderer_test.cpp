#include "platform/posix/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "visible_text.h"

namespace kestrune::platform {
namespace {

ScreenFrame blankFrame(int width, int height, std::uint16_t attributes = 0x07) {
  ScreenFrame frame;
  frame.width = width;
  frame.height = height;
  frame.cells.assign(static_cast<std::size_t>(width * height), CharCell{' ', attributes});
  return frame;
}

CharCell& cellOf(ScreenFrame& frame, int x, int y) {
  return frame.cells[static_cast<std::size_t>(y * frame.width + x)];
}

std::string render(ScreenRenderer& renderer, const ScreenFrame& frame) {
  std::string out;
  renderer.render(frame, out);
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST(ScreenRenderer, FullScreenOfOneColourIsCheap) {
  ScreenRenderer renderer(GlyphEncoding::utf8);
  const ScreenFrame frame = blankFrame(80, 25, 0x1F);
  const std::string out = render(renderer, frame);
  EXPECT_LE(static_cast<double>(out.size()), 1.3 * 80 * 25);
  EXPECT_EQ(occurrences(out, "\x1b[97;44m"), 1U);
  EXPECT_EQ(visibleText(out), std::string(80 * 25, ' '));
}

TEST(ScreenRenderer, FirstPictureDrawsEveryCellWithMarginsOff) {
  ScreenRenderer renderer(GlyphEncoding::utf8);
  ScreenFrame frame = blankFrame(4, 2);
  cellOf(frame, 3, 1).character = 'Z';  // the bottom-right cell
  const std::string out = render(renderer, frame);
  const std::size_t marginsOff = out.find("\x1b[?7l");
  ASSERT_NE(marginsOff, std::string::npos);
  EXPECT_LT(marginsOff, out.find("    "));
  EXPECT_EQ(visibleText(out), "       Z");
  EXPECT_EQ(out.find("\x1b[?7h"), std::string::npos);
}

TEST(ScreenRenderer, RestoreTurnsMarginsOnResetsColoursShowsCursor) {
  const std::string restore{TERMINAL_RESTORE};
  EXPECT_NE(restore.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
}

class DrawnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = blankFrame(80, 25);
    frame_.cursor = {0, 0};
    render(renderer_, frame_);
  }
  std::string next() { return render(renderer_, frame_); }

  ScreenRenderer renderer_{GlyphEncoding::utf8};
  ScreenFrame frame_;
};

TEST_F(DrawnScreen, NothingNewCostsNothing) {
  EXPECT_EQ(next(), "");
}

TEST_F(DrawnScreen, OneCellChangeIsACursorMoveAndTheCell) {
  cellOf(frame_, 10, 5).character = 'x';
  frame_.cursor = {11, 5};  // as after typing it
  EXPECT_EQ(next(), "\x1b[6;11Hx");
}

TEST_F(DrawnScreen, CursorGoesBackWhereTheConsoleHasIt) {
  cellOf(frame_, 10, 5).character = 'x';
  EXPECT_EQ(next(), "\x1b[6;11Hx\x1b[1;1H");
}

TEST_F(DrawnScreen, ColourIsSentOnlyWhenItChanges) {
  for (int x = 0; x < 4; ++x) cellOf(frame_, x, 3) = {'a', 0x1F};
  for (int x = 4; x < 8; ++x) cellOf(frame_, x, 3) = {'b', 0x4E};
  frame_.cursor = {8, 3};
  EXPECT_EQ(next(), "\x1b[4;1H\x1b[97;44maaaa\x1b[93;41mbbbb");
}

TEST_F(DrawnScreen, ShortGapIsRedrawnLongGapIsJumped) {
  cellOf(frame_, 2, 0).character = 'a';
  cellOf(frame_, 4, 0).character = 'b';
  cellOf(frame_, 20, 0).character = 'c';
  frame_.cursor = {21, 0};
  EXPECT_EQ(next(), "  a b\x1b[15Cc");
}

TEST_F(DrawnScreen, BottomRightCellThenCursorMovesAbsolutely) {
  cellOf(frame_, 79, 24).character = 'x';
  frame_.cursor = {5, 24};
  // The terminal may leave its cursor anywhere after the last column: no relative move.
  EXPECT_EQ(next(), "\x1b[25;80Hx\x1b[25;6H");
}

TEST_F(DrawnScreen, CursorVisibilityIsSentOnChangeOnly) {
  frame_.cursorVisible = false;
  EXPECT_EQ(next(), "\x1b[?25l");
  EXPECT_EQ(next(), "");
  frame_.cursorVisible = true;
  EXPECT_EQ(next(), "\x1b[?25h");
}

TEST_F(DrawnScreen, RedrawAllDrawsEveryCellAgain) {
  renderer_.redrawAll();
  const std::string out = next();
  EXPECT_NE(out.find("\x1b[?7l"), std::string::npos);
  EXPECT_EQ(visibleText(out).size(), 80U * 25U);
}

TEST_F(DrawnScreen, NewSizeDrawsEveryCell) {
  frame_ = blankFrame(100, 30);
  EXPECT_EQ(visibleText(next()).size(), 100U * 30U);
}

struct ColourCase {
  std::uint16_t attributes;
  std::string sgr;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, FollowTheConsoleToAnsiRule) {
  ScreenRenderer renderer(GlyphEncoding::utf8);
  const std::string out = render(renderer, blankFrame(1, 1, GetParam().attributes));
  EXPECT_NE(out.find(GetParam().sgr), std::string::npos) << out.substr(1);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, Colours,
    ::testing::Values(ColourCase{0x07, "\x1b[39;49m"},     // the terminal's own default
                      ColourCase{0x1F, "\x1b[97;44m"},     // white on blue
                      ColourCase{0x0F, "\x1b[97;40m"},     // bright white on black
                      ColourCase{0x70, "\x1b[30;47m"},     // black on grey
                      ColourCase{0x00, "\x1b[30;40m"},     // black on black
                      ColourCase{0x4E, "\x1b[93;41m"},     // yellow on red
                      ColourCase{0x21, "\x1b[34;42m"},     // blue on green
                      ColourCase{0x53, "\x1b[36;45m"},     // cyan on magenta
                      ColourCase{0x8C, "\x1b[91;100m"},    // light red on dark grey
                      ColourCase{0xF7, "\x1b[37;107m"},    // grey on white
                      ColourCase{0x107, "\x1b[39;49m"}));  // bits above the colours are not drawn

struct GlyphCase {
  std::uint8_t byte;
  GlyphEncoding encoding;
  std::string shown;
};

class Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, ShowTheCodePageCharacter) {
  ScreenRenderer renderer(GetParam().encoding);
  ScreenFrame frame = blankFrame(1, 1);
  frame.cells[0].character = GetParam().byte;
  EXPECT_EQ(visibleText(render(renderer, frame)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Glyphs,
                         ::testing::Values(GlyphCase{'A', GlyphEncoding::utf8, "A"},
                                           GlyphCase{'~', GlyphEncoding::utf8, "~"},
                                           GlyphCase{0x00, GlyphEncoding::utf8, " "},
                                           GlyphCase{0x01, GlyphEncoding::utf8, "\u263A"},
                                           GlyphCase{0x09, GlyphEncoding::utf8, "\u25CB"},
                                           GlyphCase{0x0A, GlyphEncoding::utf8, "\u25D9"},
                                           GlyphCase{0x0D, GlyphEncoding::utf8, "\u266A"},
                                           GlyphCase{0x1B, GlyphEncoding::utf8, "\u2190"},
                                           GlyphCase{0x7F, GlyphEncoding::utf8, "\u2302"},
                                           GlyphCase{0x82, GlyphEncoding::utf8, "\u00E9"},
                                           GlyphCase{0xC4, GlyphEncoding::utf8, "\u2500"},
                                           GlyphCase{0xDB, GlyphEncoding::utf8, "\u2588"},
                                           GlyphCase{0xE9, GlyphEncoding::utf8, "\u0398"},
                                           GlyphCase{0xFF, GlyphEncoding::utf8, "\u00A0"},
                                           GlyphCase{'A', GlyphEncoding::ascii, "A"},
                                           GlyphCase{0x00, GlyphEncoding::ascii, " "},
                                           GlyphCase{0x09, GlyphEncoding::ascii, "?"},
                                           GlyphCase{0x7F, GlyphEncoding::ascii, "?"},
                                           GlyphCase{0xE9, GlyphEncoding::ascii, "?"}));

}  // namespace
}  // namespace kestrune::platform
