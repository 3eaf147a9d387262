/*
 * Tests of the print engine: text wrapping at the right edge, and the scroll that waits after the
 * bottom-right cell is filled until the next output. They also cover line ends, 14-column zones,
 * colours and fills, clears, cursor shape changes, cursor moves, spaces and output while the
 * console cannot report its buffer. The fixture wraps a TestScreen, 80 x 25 by default or 10 x 4
 * in SmallScreenTest; some tests build their own screen for odd sizes. Checks read the in-memory
 * console's cells, attributes and cursor, along with the pendingWrap and cursorRestorePending
 * flags.
 */
#include "console/screen_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_picture.h"
#include "support/test_contexts.h"

namespace kestrune {
namespace {

using platform::Coord;
using testing::picture;
using testing::TestScreen;

class ScreenOutputTest : public ::testing::Test {
 protected:
  explicit ScreenOutputTest(int width = 80, int height = 25) : test_(width, height) {}

  ScreenContext& screen() { return test_.screen; }
  platform::MemoryConsole& console() { return test_.console; }
  Coord cursor() { return console().cursor(); }
  // setCursor counts from 1 with the column first, so moveTo(0, 0) becomes setCursor(1, 1).
  void moveTo(int column, int row) { setCursor(screen(), column + 1, row + 1); }
  std::string row(int y) { return console().trimmedRowText(y); }
  /// Rows `first` to `first + count - 1`, to compare with a picture().
  std::string rows(int first, int count) { return testing::screenRows(console(), first, count); }
  /// Fills the bottom-right cell, which leaves the scroll of its wrap owed.
  void oweAWrap() {
    moveTo(console().width() - 1, console().height() - 1);
    printText(screen(), "x");
    ASSERT_TRUE(screen().state.pendingWrap);
  }

  TestScreen test_;
};

struct SmallScreenTest : ScreenOutputTest {
  SmallScreenTest() : ScreenOutputTest(10, 4) {}
};

TEST_F(ScreenOutputTest, EmptyTextChangesNothingNotEvenThePendingWrap) {
  oweAWrap();
  // changeCount counts writes to the console, so an unchanged count shows that empty text did not
  // even pay the owed wrap.
  const auto changesBefore = console().changeCount();
  printText(screen(), "");
  EXPECT_EQ(console().changeCount(), changesBefore);
  EXPECT_TRUE(screen().state.pendingWrap);
}

TEST_F(ScreenOutputTest, TextPastTheRightEdgeContinuesOnTheNextRow) {
  // Only five cells are left on row 2 from column 75, so "Descr" lands there, "iption" wraps to
  // row 3, and the cursor ends at (6, 3).
  moveTo(75, 2);
  printText(screen(), "Description");
  EXPECT_EQ(console().rowText(2).substr(75), "Descr");
  EXPECT_EQ(row(3), "iption");
  EXPECT_EQ(cursor(), (Coord{6, 3}));
}

TEST_F(ScreenOutputTest, TextEndingAtTheRightEdgeLeavesAnEmptyRowAfterALineEnd) {
  // Ten characters from column 70 end exactly at the right edge of row 2. Row 2 is not the bottom
  // row, so the cursor moves at once to (0, 3) with no wrap owed. The line end then moves one row
  // further, which leaves row 3 empty.
  moveTo(70, 2);
  printText(screen(), "0123456789");
  EXPECT_EQ(cursor(), (Coord{0, 3}));
  EXPECT_FALSE(screen().state.pendingWrap);
  printNewLine(screen());
  EXPECT_EQ(cursor(), (Coord{0, 4}));
}

TEST_F(SmallScreenTest, FillingTheBottomRightCellDefersTheScroll) {
  // "end!" fills columns 6 to 9 of the bottom row. The cursor reads (0, 3) while "top" is still on
  // row 0, because the scroll waits for the next output.
  printText(screen(), "top");
  moveTo(6, 3);
  printText(screen(), "end!");
  EXPECT_EQ(rows(0, 4), picture({"top", "", "", "      end!"}));
  EXPECT_EQ(cursor(), (Coord{0, 3}));
  EXPECT_TRUE(screen().state.pendingWrap);
}

TEST_F(SmallScreenTest, TextAfterADeferredWrapScrollsFirst) {
  // The owed scroll happens before "next" is written: "top" leaves the screen, "end!" rises to row
  // 2 and "next" starts the bottom row.
  printText(screen(), "top");
  moveTo(6, 3);
  printText(screen(), "end!");
  printText(screen(), "next");
  EXPECT_EQ(rows(0, 4), picture({"", "", "      end!", "next"}));
  EXPECT_EQ(cursor(), (Coord{4, 3}));
  EXPECT_FALSE(screen().state.pendingWrap);
}

TEST_F(SmallScreenTest, LineEndAfterADeferredWrapScrollsTwice) {
  // One scroll pays the owed wrap and one belongs to the line end, so "second" goes off the top
  // and "end!" moves from row 3 to row 1.
  moveTo(0, 1);
  printText(screen(), "second");
  moveTo(6, 3);
  printText(screen(), "end!");
  printNewLine(screen());
  EXPECT_EQ(rows(0, 4), picture({"", "      end!", "", ""}));
  EXPECT_EQ(cursor(), (Coord{0, 3}));
  EXPECT_FALSE(screen().state.pendingWrap);
}

TEST_F(SmallScreenTest, LineEndOnTheBottomRowScrollsInTheCurrentColours) {
  // The scroll moves "kept" up to row 0 and drops "lost". The new bottom row is filled with blanks
  // in attribute 0x4E, which is background 4 times 16 plus foreground 14, the colour set just
  // before.
  printText(screen(), "lost");
  moveTo(0, 1);
  printText(screen(), "kept");
  setColor(screen(), 0, 14, 4);
  moveTo(3, 3);
  printNewLine(screen());
  EXPECT_EQ(row(0), "kept");
  for (int x = 0; x < 10; ++x) EXPECT_EQ(console().cell(x, 3), (platform::CharCell{' ', 0x4E}));
  EXPECT_EQ(cursor(), (Coord{0, 3}));
}

TEST_F(ScreenOutputTest, ControlBytesAreCellsNotControls) {
  // The carriage return and line feed bytes are written as cells rather than acted on, so the
  // cursor simply advances two columns.
  moveTo(10, 5);
  printText(screen(), "\r\n");
  EXPECT_EQ(console().cell(10, 5).character, '\r');
  EXPECT_EQ(console().cell(11, 5).character, '\n');
  EXPECT_EQ(cursor(), (Coord{12, 5}));
}

TEST_F(ScreenOutputTest, NextZoneStepsToTheFollowingZoneStart) {
  // Zones start every 14 columns. From column 70 the next start, 84, lies past the 80-column row,
  // and the case expects column 4 of row 1, which is 84 carried over the edge.
  struct Case {
    int from;
    Coord to;
  };
  for (const Case c : {Case{0, {14, 0}}, Case{13, {14, 0}}, Case{14, {28, 0}}, Case{16, {28, 0}},
                       Case{28, {42, 0}}, Case{70, {4, 1}}}) {
    moveTo(c.from, 0);
    nextZone(screen());
    EXPECT_EQ(cursor(), c.to) << "from column " << c.from;
  }
}

TEST_F(ScreenOutputTest, ZonesLineUpTheMenuColumns) {
  // The x's are gone outside the printed text, so nextZone writes spaces over the cells it
  // crosses. The # lands at column 15 after the zone at 14, and Description starts at the zone at
  // 28.
  printText(screen(), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  moveTo(0, 0);
  nextZone(screen());
  printText(screen(), " #");
  nextZone(screen());
  printText(screen(), "Description");
  EXPECT_EQ(row(0), "               #            Description");
}

TEST_F(ScreenOutputTest, RunsLongerThanTheWorkAreaArriveWhole) {
  // A single 600-cell row takes all 520 letters. The letters cycle through the alphabet, so any
  // dropped, repeated or reordered piece shows up in the comparison.
  TestScreen wide(600, 3);
  std::string text(520, 'a');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  printText(wide.screen, text);
  EXPECT_EQ(wide.console.rowText(0).substr(0, 520), text);
  EXPECT_EQ(wide.console.cursor(), (Coord{520, 0}));
}

TEST_F(ScreenOutputTest, OneCellBufferKeepsTheLastCharacter) {
  // In a 1 x 1 buffer every byte fills the bottom-right cell. a and b are each scrolled away by
  // the next byte's owed wrap, and c stays with a wrap owed. The line end pays that wrap and
  // scrolls again, leaving a blank cell.
  TestScreen tiny(1, 1);
  printText(tiny.screen, "abc");
  EXPECT_EQ(tiny.console.cell(0, 0).character, 'c');
  EXPECT_TRUE(tiny.screen.state.pendingWrap);
  printNewLine(tiny.screen);
  EXPECT_EQ(tiny.console.cell(0, 0).character, ' ');
  EXPECT_FALSE(tiny.screen.state.pendingWrap);
}

TEST_F(ScreenOutputTest, SetColorSelectsTheAttributeAndKeepsOutOfRangeColours) {
  // The attribute is background times 16 plus foreground, so 15 on 1 gives 0x1F. A foreground of
  // 16 is out of range and keeps 15, so background 3 gives 0x3F. -1 cast to unsigned is also out
  // of range, which gives 0x0F, and the next text uses it.
  setColor(screen(), 0, 15, 1);
  EXPECT_EQ(console().textAttribute(), 0x1F);
  setColor(screen(), 0, 16, 3);
  EXPECT_EQ(console().textAttribute(), 0x3F);
  setColor(screen(), 0, static_cast<std::uint32_t>(-1), 0);
  EXPECT_EQ(console().textAttribute(), 0x0F);
  printText(screen(), "x");
  EXPECT_EQ(console().cell(0, 0).attributes, 0x0F);
}

TEST_F(SmallScreenTest, SetColorRecoloursCellsFromTheCursorWithinTheWindow) {
  // Twelve letters fill row 0 and put K and L on row 1. A fill of three cells from (8, 0) runs on
  // through (9, 0) to (0, 1). It sets attribute 0x20, background 2 with foreground 0, and leaves
  // the text in place, while (1, 1) keeps the default 0x07.
  printText(screen(), "abcdefghijKL");
  moveTo(8, 0);
  setColor(screen(), 3, 0, 2);
  EXPECT_EQ(console().cell(7, 0).attributes, 0x07);
  EXPECT_EQ(console().cell(8, 0).attributes, 0x20);
  EXPECT_EQ(console().cell(9, 0).attributes, 0x20);
  EXPECT_EQ(console().cell(0, 1).attributes, 0x20);
  EXPECT_EQ(console().cell(1, 1).attributes, 0x07);
  EXPECT_EQ(console().cell(0, 1).character, 'K');
  setColor(screen(), 41, 0, 3);  // more than the window holds: nothing recoloured
  EXPECT_EQ(console().cell(2, 1).attributes, 0x07);
}

TEST_F(ScreenOutputTest, ClearScreenBlanksTheWholeBufferNotJustTheWindow) {
  // A 300-row buffer shown through a 25-row window, with noise written on every seventh row. The
  // clear must blank all 24,000 cells in the current attribute 0x1F and home the cursor. ASSERT
  // stops at the first wrong cell instead of reporting thousands of failures.
  TestScreen tall(80, 300);
  platform::MemoryConsole windowed(80, 300, 25);
  ScreenContext windowedScreen(windowed, tall.failures);
  for (int y = 0; y < 300; y += 7) {
    setCursor(windowedScreen, 1, y + 1);
    printText(windowedScreen, "noise");
  }
  setColor(windowedScreen, 0, 15, 1);
  clearScreen(windowedScreen);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(windowed.cell(x, y), (platform::CharCell{' ', 0x1F})) << x << "," << y;
  EXPECT_EQ(windowed.cursor(), (Coord{0, 0}));
  EXPECT_FALSE(windowedScreen.state.pendingWrap);
}

TEST_F(ScreenOutputTest, ClearScreenShowsTheCursorShapeAgainAfterwards) {
  // clearScreen applies the stored shape, size 25 and visible, to the console and leaves no
  // restore pending.
  screen().state.cursorShape = {25, true};
  clearScreen(screen());
  EXPECT_EQ(console().cursorShape().size, 25U);
  EXPECT_TRUE(console().cursorShape().visible);
  EXPECT_FALSE(screen().state.cursorRestorePending);
}

TEST_F(ScreenOutputTest, TemporaryCursorChangesActOnlyAgainstTheStoredShape) {
  // The stored shape is hidden. Hiding it again marks nothing, showing it marks a restore as
  // pending, and restoreCursor puts back size 30, hidden, and clears the mark.
  screen().state.cursorShape = {30, false};
  tempHideCursor(screen());
  EXPECT_FALSE(screen().state.cursorRestorePending);
  tempShowCursor(screen());
  EXPECT_TRUE(console().cursorShape().visible);
  EXPECT_TRUE(screen().state.cursorRestorePending);
  restoreCursor(screen());
  EXPECT_FALSE(console().cursorShape().visible);
  EXPECT_EQ(console().cursorShape().size, 30U);
  EXPECT_FALSE(screen().state.cursorRestorePending);
}

TEST_F(ScreenOutputTest, SetCursorKeepsEachAxisThatIsOutOfRange) {
  // Coordinates are 1-based, and an axis that is out of range keeps its current value. From (7,
  // 9), column 0 keeps 7 and row 5 gives 4. Then row 26 is past 25 and keeps 4, while column 3
  // gives 2. Column -5 keeps 2 and row 1 gives 0. With a wrap owed, even a move with both axes out
  // of range pays it, which leaves (0, 24).
  moveTo(7, 9);
  setCursor(screen(), 0, 5);
  EXPECT_EQ(cursor(), (Coord{7, 4}));
  setCursor(screen(), 3, 26);
  EXPECT_EQ(cursor(), (Coord{2, 4}));
  setCursor(screen(), -5, 1);
  EXPECT_EQ(cursor(), (Coord{2, 0}));
  oweAWrap();
  setCursor(screen(), 81, 26);
  EXPECT_EQ(cursor(), (Coord{0, 24})) << "where the owed wrap left it";
  EXPECT_FALSE(screen().state.pendingWrap);
}

TEST_F(ScreenOutputTest, PrintSpacesIgnoresANegativeCount) {
  // A count of -4 writes nothing; 37 spaces from column 3 end at column 40.
  moveTo(3, 3);
  printSpaces(screen(), -4);
  EXPECT_EQ(cursor(), (Coord{3, 3}));
  printSpaces(screen(), 37);
  EXPECT_EQ(cursor(), (Coord{40, 3}));
}

TEST_F(ScreenOutputTest, GeometryQueriesReportBufferWindowAndCursor) {
  // setCursor(9, 4) is 1-based and reads back 0-based as column 8, row 3. This TestScreen's window
  // is as tall as its 40-row buffer.
  TestScreen shaped(120, 40);
  setCursor(shaped.screen, 9, 4);
  EXPECT_EQ(bufferSize(shaped.screen).width, 120);
  EXPECT_EQ(bufferSize(shaped.screen).height, 40);
  EXPECT_EQ(windowSize(shaped.screen).height, 40);
  EXPECT_EQ(cursorPosition(shaped.screen).column, 8);
  EXPECT_EQ(cursorPosition(shaped.screen).row, 3);
}

TEST_F(ScreenOutputTest, WithoutAConsoleBufferOutputDoesNothing) {
  // While the buffer query fails, printText, printNewLine and nextZone write nothing, so row 0 is
  // still empty once the query works again.
  console().setScreenInfoFails(true);
  printText(screen(), "lost");
  printNewLine(screen());
  nextZone(screen());
  console().setScreenInfoFails(false);
  EXPECT_EQ(row(0), "");
}

}  // namespace
}  // namespace kestrune
