/*
 * Tests printNumber on an in-memory test screen. Each number prints with a leading sign position,
 * a blank or a minus, and one trailing blank. Values past seven significant digits switch to
 * exponent form. Output wraps at the right edge like text, and infinity and NaN print without
 * setting a run error.
 */
#include <gtest/gtest.h>

#include <limits>

#include "console/screen_output.h"
#include "numtext/extended.h"
#include "picker/menu.h"
#include "support/test_contexts.h"

namespace kestrune {
namespace {

using testing::TestScreen;

TEST(PrintNumber, PrintsTheSevenDigitFormAtTheCursor) {
  TestScreen platform(40, 5);
  ScreenContext& screen = platform.screen;
  setCursor(screen, 5, 2);
  printNumber(screen, 1);
  printNumber(screen, 10);
  printNumber(screen, Extended(-9) / 4);  // -2.25
  printNumber(screen, 123456789);
  EXPECT_EQ(platform.console.trimmedRowText(1), "     1  10 -2.25  1.234568E+8");
  // The cursor ends just past the last trailing blank: 0-based column 4, plus 3 for " 1 ", 4 for "
  // 10 ", 6 for "-2.25 " and 13 for " 1.234568E+8 ", makes 30.
  EXPECT_EQ(platform.console.cursor().x, 4 + 3 + 4 + 6 + 13);
  EXPECT_EQ(platform.console.cursor().y, 1);
  EXPECT_EQ(screen.failures.runError, 0);
}

TEST(PrintNumber, EntryNumbersOfTheMenu) {
  TestScreen platform(20, 12);
  ScreenContext& screen = platform.screen;
  for (int entry = 1; entry <= 10; ++entry) {
    setCursor(screen, 1, entry);
    printNumber(screen, entry);
  }
  // setCursor is 1-based, so entry n lands in row n - 1. The first digit of every entry from 1 to
  // 10 sits in column 1, so the numbers line up.
  EXPECT_EQ(platform.console.rowText(0).substr(0, 4), " 1  ");
  EXPECT_EQ(platform.console.rowText(8).substr(0, 4), " 9  ");
  EXPECT_EQ(platform.console.rowText(9).substr(0, 4), " 10 ");
}

TEST(PrintNumber, WrapsAtTheRightEdgeLikeText) {
  TestScreen platform(10, 3);
  ScreenContext& screen = platform.screen;
  setCursor(screen, 7, 1);
  // "-1234567 " is nine cells starting at column 6. "-123" fills the row's last four cells, and
  // "4567 " continues on the next row, leaving x at 5.
  printNumber(screen, -1234567);
  EXPECT_EQ(platform.console.rowText(0), "      -123");
  EXPECT_EQ(platform.console.trimmedRowText(1), "4567");
  EXPECT_EQ(platform.console.cursor().x, 5);
  EXPECT_EQ(platform.console.cursor().y, 1);
}

TEST(PrintNumber, SpecialValuesStillPrint) {
  TestScreen platform(40, 3);
  ScreenContext& screen = platform.screen;
  printNumber(screen, std::numeric_limits<Extended>::infinity());
  printNumber(screen, std::numeric_limits<Extended>::quiet_NaN());
  // Infinity prints as 9.999999E+998 and NaN as 0, each with its sign blank and trailing blank.
  EXPECT_EQ(platform.console.rowText(0).substr(0, 18), " 9.999999E+998  0 ");
  EXPECT_EQ(screen.failures.runError, 0);
}

}  // namespace
}  // namespace kestrune
