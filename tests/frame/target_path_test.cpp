// Where the target path stands in each OS's command line, and the Windows
// rule that takes double quotes out of it.
#include <gtest/gtest.h>

#include <string>

#include "frame/command_tail.h"

namespace kestrune {
namespace {

using platform::CommandLineStyle;

// One tail and the path that removeQuotes should leave of it.
struct QuoteCase {
  std::string tail;
  std::string path;
};

class RemoveQuotesTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(RemoveQuotesTest, LeavesTheNameWithoutItsQuotes) {
  EXPECT_EQ(removeQuotes(GetParam().tail), GetParam().path);
}

// Per these cases, every double quote is dropped wherever it stands. A quoted part in the middle
// of a path joins the rest, a lone unclosed quote simply goes, and leading and trailing blanks are
// kept.
INSTANTIATE_TEST_SUITE_P(Tails, RemoveQuotesTest,
                         ::testing::Values(QuoteCase{"\"my notes.txt\"", "my notes.txt"},
                                           QuoteCase{"\"C:\\a b\"\\c.txt", "C:\\a b\\c.txt"},
                                           QuoteCase{"plain.txt", "plain.txt"},
                                           QuoteCase{"  two blanks.txt ", "  two blanks.txt "},
                                           QuoteCase{"\"unclosed.txt", "unclosed.txt"},
                                           QuoteCase{"\"\"", ""}, QuoteCase{"", ""}));

// A command line in one style, with the tail that findCommandTail should find and the target path
// that targetPath should give.
struct StyleCase {
  CommandLineStyle style;
  std::string commandLine;
  std::string tail;
  std::string target;
};

class TargetPathTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(TargetPathTest, FindsTheTailAndTheTargetPathOfEachStyle) {
  CommandLine line;
  line.text = GetParam().commandLine;
  line.style = GetParam().style;
  // tailStart is set from findCommandTail with the same style before commandTail and targetPath
  // read the line.
  line.tailStart = findCommandTail(line.text, line.style);
  EXPECT_EQ(commandTail(line), GetParam().tail);
  EXPECT_EQ(targetPath(line), GetParam().target);
}

// In the Windows style the program name and the blanks after it are skipped, and quotes are taken
// out of the target. In the POSIX style the whole text is the tail, and the target keeps its
// quotes, leading blanks and everything else unchanged.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, TargetPathTest,
    ::testing::Values(
        StyleCase{CommandLineStyle::windows, "kestrune \"my notes.txt\"", "\"my notes.txt\"",
                  "my notes.txt"},
        StyleCase{CommandLineStyle::windows, "\"C:\\x y\\kestrune.exe\" \"C:\\a b\"\\c.txt",
                  "\"C:\\a b\"\\c.txt", "C:\\a b\\c.txt"},
        StyleCase{CommandLineStyle::windows, "kestrune  notes.txt ", "notes.txt ", "notes.txt "},
        StyleCase{CommandLineStyle::posix, "\"my notes.txt\"", "\"my notes.txt\"",
                  "\"my notes.txt\""},
        StyleCase{CommandLineStyle::posix, " lead.txt", " lead.txt", " lead.txt"},
        StyleCase{CommandLineStyle::posix, "kestrune t.txt", "kestrune t.txt", "kestrune t.txt"},
        StyleCase{CommandLineStyle::posix, "", "", ""}));

}  // namespace
}  // namespace kestrune
