/*
 * Checks skipProgramName, which returns the offset where the command tail starts, against program
 * names that are quoted, unquoted, unclosed or padded with blanks. It then checks that commandTail
 * hands back the text from a CommandLine's tailStart onward.
 */
#include "frame/command_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

struct TailCase {
  std::string commandLine;
  std::string tail;
};

class SkipProgramNameTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(SkipProgramNameTest, FindsTheTail) {
  const TailCase& c = GetParam();
  // The offset is cut with substr, so an offset at the very end of the text gives an empty tail,
  // as the bare-name and unclosed-quote cases expect.
  EXPECT_EQ(c.commandLine.substr(skipProgramName(c.commandLine)), c.tail);
}

// Per these cases, blanks after the name are skipped, but a tab or control byte is kept in the
// tail, and trailing blanks stay.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SkipProgramNameTest,
    ::testing::Values(
        TailCase{"kestrune   notes.txt  ", "notes.txt  "},
        TailCase{"\"C:\\Program Files\\kestrune.exe\" notes.txt", "notes.txt"},
        TailCase{"\"kestrune\"notes.txt", "notes.txt"},
        TailCase{"kestrune \"my notes.txt\"", "\"my notes.txt\""}, TailCase{"kestrune", ""},
        TailCase{"kestrune    ", ""}, TailCase{"kestrune\tnotes.txt", "\tnotes.txt"},
        TailCase{"kestrune\x01x", "\x01x"}, TailCase{"   kestrune notes.txt", "kestrune notes.txt"},
        TailCase{"k\xE9strune notes.txt", "notes.txt"}, TailCase{"\"unclosed name notes.txt", ""},
        TailCase{"", ""}, TailCase{"kestrune a \"b\"\t ", "a \"b\"\t "}));

TEST(CommandTailTest, HandsOutACopyOfTheTail) {
  CommandLine line;
  line.text = "kestrune  target.txt";
  line.tailStart = skipProgramName(line.text);
  EXPECT_EQ(commandTail(line), "target.txt");
  line.text = "kestrune";
  line.tailStart = skipProgramName(line.text);
  EXPECT_EQ(commandTail(line), "");
}

}  // namespace
}  // namespace kestrune
