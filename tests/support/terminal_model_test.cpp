#include "support/terminal_model.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::testing {
namespace {

TEST(TerminalModel, KeepsWhatTheBytesDraw) {
  TerminalModel terminal(4, 2);
  terminal.feed("\x1b[0m\x1b[?7l\x1b[H\x1b[97;44mab\r\n\x1b[39;49m\xE2\x99\xAA\x1b[2;4Hz\x1b[1;2H");
  ASSERT_FALSE(terminal.faulty()) << terminal.fault();
  constexpr char32_t NONE = TerminalModel::UNKNOWN_GLYPH;  // never drawn
  EXPECT_EQ(terminal.row(0), (std::u32string{U'a', U'b', NONE, NONE}));
  EXPECT_EQ(terminal.row(1), (std::u32string{U'\u266A', NONE, NONE, U'z'}));
  EXPECT_EQ(terminal.at(0, 0).colours, 0x1F);
  EXPECT_FALSE(terminal.at(0, 0).defaultForeground);
  EXPECT_TRUE(terminal.at(0, 1).defaultBackground);
  EXPECT_EQ(terminal.cursorX(), 1);
  EXPECT_EQ(terminal.cursorY(), 0);
  EXPECT_FALSE(terminal.autoWrap());
  EXPECT_EQ(terminal.lastColumnWritesWithMargins(), 0);
}

TEST(TerminalModel, CountsGlyphsInTheLastColumnWithMarginsOn) {
  TerminalModel terminal(2, 1);
  terminal.feed("ab");
  EXPECT_FALSE(terminal.faulty()) << terminal.fault();
  EXPECT_EQ(terminal.lastColumnWritesWithMargins(), 1);
}

TEST(TerminalModel, LearnsTheRestoreSequence) {
  TerminalModel terminal(2, 1);
  terminal.feed("\x1b[?7l\x1b[?25l\x1b[93;41m\x1b[0m\x1b[?7h\x1b[?25h");
  ASSERT_FALSE(terminal.faulty()) << terminal.fault();
  EXPECT_TRUE(terminal.autoWrap());
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.pen().colours, 0x07);
  EXPECT_TRUE(terminal.pen().defaultForeground && terminal.pen().defaultBackground);
}

struct RefusedCase {
  const char* what;
  std::string bytes;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, IsAFaultAndStopsTheModel) {
  TerminalModel terminal(3, 2);
  terminal.feed("\x1b[?7l" + GetParam().bytes + "x");
  EXPECT_TRUE(terminal.faulty());
  EXPECT_FALSE(terminal.fault().empty());
  EXPECT_NE(terminal.at(0, 1).glyph, U'x') << "nothing drawn after the fault";
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Refused,
    ::testing::Values(RefusedCase{"tab", "\n\t"}, RefusedCase{"backspace", "\n\b"},
                      RefusedCase{"escape without CSI",
                                  "\n\x1b"
                                  "7"},
                      RefusedCase{"erase in display", "\n\x1b[2J"},
                      RefusedCase{"cursor up", "\n\x1b[A"},
                      RefusedCase{"unknown private mode", "\n\x1b[?1049h"},
                      RefusedCase{"unknown colour", "\n\x1b[1m"},
                      RefusedCase{"four-byte glyph", "\n\xF0\x9F\x98\x80"},
                      RefusedCase{"broken glyph", "\n\xE2\x41"},
                      RefusedCase{"glyph after the last column", "\x1b[2;1Habc"},
                      RefusedCase{"relative move after the last column", "\x1b[2;1Habc\x1b[1C"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) {
      std::string name;
      for (const char c : std::string(param.param.what))
        if (c != ' ' && c != '-') name.push_back(c);
      return name;
    });

TEST(TerminalModel, HalfAGlyphAtTheEndIsAFault) {
  TerminalModel terminal(2, 1);
  terminal.feed("\xE2\x99");
  EXPECT_TRUE(terminal.faulty());
}

}  // namespace
}  // namespace kestrune::testing
