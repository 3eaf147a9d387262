/*
 * Runs the whole program through runProgram on an 80 by 25 in-memory console, with two Enters
 * typed ahead. It then checks what the run leaves behind: a blank grey-on-black screen with the
 * cursor at the top left and exit code 0, the numeric mode in the x87 control word, and the cursor
 * shape with and without a report from the console.
 */
#include "frame/start_up.h"

#include <gtest/gtest.h>

#include "platform/float_control.h"
#include "support/float_control_word.h"
#include "support/test_keys.h"
#include "support/whole_run.h"

namespace kestrune {
namespace {

using testing::TestPlatform;

/// Whole runs: Enter at the continue prompt, then an empty reply.
class WholeRunTest : public ::testing::Test {
 protected:
  WholeRunTest() : test_(80, 25) { testing::typeText(test_.console, "\r\r"); }
  int run() { return runProgram(test_.services); }
  TestPlatform test_;
};

TEST_F(WholeRunTest, NormalRunEndsBlankInGreyOnBlackWithExitCodeZero) {
  EXPECT_EQ(run(), 0);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(test_.console.cell(x, y), (platform::CharCell{' ', 0x07})) << x << "," << y;
  EXPECT_EQ(test_.console.cursor(), (platform::Coord{0, 0}));
}

TEST_F(WholeRunTest, LoadsTheNumericMode) {
  if (!testing::hasFloatControlWord()) GTEST_SKIP() << "no x87 control word on this processor";
  platform::loadFloatControlWord(0x037F);
  run();
  constexpr std::uint16_t RESERVED_BIT = 0x0040;  // the FPU reads it back as set
  EXPECT_EQ(testing::floatControlWord() & ~RESERVED_BIT, NUMERIC_MODE);
  // Puts back the word loaded before the run, so the numeric mode set by runProgram does not carry
  // over into later tests in this process.
  platform::loadFloatControlWord(0x037F);
}

TEST_F(WholeRunTest, GivesTheCursorAVisibleShapeWhenTheConsoleReportsNone) {
  // With the cursor query failing, the run is expected to set a visible shape of size 10 rather
  // than keep what the console holds.
  test_.console.setCursorInfoFails(true);
  run();
  EXPECT_EQ(test_.console.cursorShape().size, 10U);
  EXPECT_TRUE(test_.console.cursorShape().visible);
}

TEST_F(WholeRunTest, KeepsTheConsolesOwnCursorShape) {
  test_.console.setCursorInfo({50, true});
  run();
  EXPECT_EQ(test_.console.cursorShape().size, 50U);
}

}  // namespace
}  // namespace kestrune
