/*
 * Tests MemoryConsole, an in-memory screen buffer with a cursor and an input queue. Row writes
 * land from their origin, are clipped at the right edge and leave the cursor alone. A scroll
 * shifts rows up and fills the bottom one, and fills run on from row to row until the buffer ends.
 * Cursor positions and shapes out of range are refused. Input can be peeked at any number of times
 * before it is read, and a resize keeps the top-left cells. cellsOf builds the cells for the row
 * writes.
 */
#include "support/memory_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::platform {
namespace {

// Gives every character the same attribute, so a check on attributes shows where a write landed.
std::vector<CharCell> cellsOf(std::string_view text, std::uint16_t attribute = 0x1F) {
  std::vector<CharCell> cells;
  for (const char c : text) cells.push_back({static_cast<std::uint8_t>(c), attribute});
  return cells;
}

TEST(MemoryConsoleTest, RowWriteLandsFromItsOriginAndLeavesTheCursor) {
  MemoryConsole console(8, 3);
  console.setCursorPosition({1, 2});
  console.writeOutputRow(cellsOf("abcdefghij"), {3, 1});
  // Starting at column 3 in an 8-column row leaves room for 5 of the 10 characters.
  EXPECT_EQ(console.rowText(1), "   abcde");  // clipped at the right edge
  EXPECT_EQ(console.cell(3, 1).attributes, 0x1F);
  EXPECT_EQ(console.cursor(), (Coord{1, 2}));
}

TEST(MemoryConsoleTest, ScrollMovesEveryRowUpAndFillsTheBottom) {
  MemoryConsole console(4, 3);
  console.writeOutputRow(cellsOf("aaaa"), {0, 0});
  console.writeOutputRow(cellsOf("bbbb"), {0, 1});
  console.writeOutputRow(cellsOf("cccc"), {0, 2});
  console.setCursorPosition({2, 2});
  // The fill cell sets both the character and the attribute of the new bottom row.
  console.scrollUpOneRow({'.', 0x4E});
  EXPECT_EQ(console.rowText(0), "bbbb");
  EXPECT_EQ(console.rowText(1), "cccc");
  EXPECT_EQ(console.rowText(2), "....");
  EXPECT_EQ(console.cell(0, 2).attributes, 0x4E);
  EXPECT_EQ(console.cursor(), (Coord{2, 2}));
  // Scrolling more times than there are rows leaves every row as filler.
  for (int i = 0; i < 5; ++i) console.scrollUpOneRow({'z', 0x07});
  EXPECT_EQ(console.rowText(0), "zzzz");
}

TEST(MemoryConsoleTest, FillsRunRowAfterRowAndStopAtTheBufferEnd) {
  MemoryConsole console(4, 2);
  // From (2,0) in a 4x2 buffer: 2 cells fit in row 0 and 4 in row 1, so 6 of the 100 are written
  // and the rest are dropped.
  console.fillOutputCharacter('x', 100, {2, 0});
  EXPECT_EQ(console.rowText(0), "  xx");
  EXPECT_EQ(console.rowText(1), "xxxx");
  // Three attributes from (3,0) cover (3,0), (0,1) and (1,1); (2,1) keeps the default 0x07, and
  // characters are left alone.
  console.fillOutputAttribute(0x2A, 3, {3, 0});
  EXPECT_EQ(console.cell(2, 0).attributes, 0x07);
  EXPECT_EQ(console.cell(3, 0).attributes, 0x2A);
  EXPECT_EQ(console.cell(1, 1).attributes, 0x2A);
  EXPECT_EQ(console.cell(2, 1).attributes, 0x07);
  EXPECT_EQ(console.cell(3, 0).character, 'x');
}

TEST(MemoryConsoleTest, CursorOutsideTheBufferIsRefused) {
  MemoryConsole console(4, 2);
  // Only the first position lies inside the 4x2 buffer; x 4 and y -1 are refused, and the cursor
  // keeps (3,1).
  console.setCursorPosition({3, 1});
  console.setCursorPosition({4, 0});
  console.setCursorPosition({0, -1});
  EXPECT_EQ(console.cursor(), (Coord{3, 1}));
}

TEST(MemoryConsoleTest, PeekLeavesTheEventAndReadRemovesIt) {
  MemoryConsole console(4, 2);
  InputRecord first;
  first.key.character = 'a';
  InputRecord second;
  second.key.character = 'b';
  console.pushInput(first);
  console.pushInput(second);
  InputRecord seen;
  ASSERT_TRUE(console.peekInput(seen));
  ASSERT_TRUE(console.peekInput(seen));
  EXPECT_EQ(seen.key.character, 'a');
  // readInput removes the front event; the last call shows it does nothing when the queue is
  // empty.
  console.readInput();
  ASSERT_TRUE(console.peekInput(seen));
  EXPECT_EQ(seen.key.character, 'b');
  console.readInput();
  EXPECT_FALSE(console.peekInput(seen));
  console.readInput();  // harmless on an empty queue
}

TEST(MemoryConsoleTest, ScreenInfoReportsBufferWindowAndCursor) {
  // The third argument sets a 25-row window in a 300-row buffer; the window's top and bottom are
  // both inclusive, hence the + 1.
  MemoryConsole console(80, 300, 25);
  console.setCursorPosition({5, 280});
  console.setTextAttribute(0x1F);
  ScreenBufferInfo info;
  ASSERT_TRUE(console.getScreenBufferInfo(info));
  EXPECT_EQ(info.size, (Coord{80, 300}));
  EXPECT_EQ(info.cursorPosition, (Coord{5, 280}));
  EXPECT_EQ(info.window.bottom - info.window.top + 1, 25);
  EXPECT_EQ(info.attributes, 0x1F);
}

TEST(MemoryConsoleTest, ResizeKeepsTheTopLeftAndPullsTheCursorIn) {
  MemoryConsole console(6, 4);
  console.scrollUpOneRow({' ', 0x07});  // the ring no longer starts at row 0
  console.writeOutputRow(cellsOf("abcdef"), {0, 0});
  console.writeOutputRow(cellsOf("ghijkl"), {0, 3});
  console.setCursorPosition({5, 3});
  // Shrinking to 3x2 keeps the logical row 0 even though it is not stored first, and pulls the
  // cursor from (5,3) in to the last column and row, (2,1).
  console.resize(3, 2);
  EXPECT_EQ(console.rowText(0), "abc");
  EXPECT_EQ(console.cursor(), (Coord{2, 1}));
  // Growing pads the new cells with blanks.
  console.resize(5, 5);
  EXPECT_EQ(console.rowText(0), "abc  ");
  EXPECT_EQ(console.rowText(4), "     ");
}

TEST(MemoryConsoleTest, CursorShapeOutsideOneToHundredIsRefused) {
  MemoryConsole console(4, 2);
  // Size 0 is refused, so the default size 25 stays; the size 100 call below is accepted and hides
  // the cursor.
  console.setCursorInfo({0, false});
  EXPECT_EQ(console.cursorShape().size, 25U);
  console.setCursorInfo({100, false});
  EXPECT_FALSE(console.cursorShape().visible);
}

}  // namespace
}  // namespace kestrune::platform
