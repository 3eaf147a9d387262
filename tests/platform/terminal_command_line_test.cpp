/*
 * Checks that joinArguments turns argc and argv into the text after the program name, byte for
 * byte, over a table of argument lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/command_line.h"

namespace kestrune::platform {
namespace {

// argv is passed as main would receive it, with argc taken from its size; tail is the expected
// result.
struct ArgumentsCase {
  std::vector<const char*> argv;
  std::string tail;
};

class JoinArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(JoinArguments, GivesTheArgumentsByteForByte) {
  const auto& argv = GetParam().argv;
  EXPECT_EQ(joinArguments(static_cast<int>(argv.size()), argv.data()), GetParam().tail);
}

// Arguments after argv[0] are joined with one space and otherwise kept as they are, so leading,
// trailing and inner spaces, tabs and quotes all stay. An empty argument still adds its separator,
// as "a  b" shows; quotes or spaces in argv[0] never reach the result; an empty, null or missing
// argument list gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Arguments, JoinArguments,
    ::testing::Values(ArgumentsCase{{"kestrune", "my", "notes.txt"}, "my notes.txt"},
                      ArgumentsCase{{"kestrune", "my notes.txt"}, "my notes.txt"},
                      ArgumentsCase{{"kestrune", " lead.txt"}, " lead.txt"},
                      ArgumentsCase{{"kestrune", "  two.txt"}, "  two.txt"},
                      ArgumentsCase{{"kestrune", "trail.txt  "}, "trail.txt  "},
                      ArgumentsCase{{"/opt/ke\"y dir/kestrune", "t.txt"}, "t.txt"},
                      ArgumentsCase{{"\"kestrune", "t.txt"}, "t.txt"},
                      ArgumentsCase{{"kestrune", "\"q.txt\""}, "\"q.txt\""},
                      ArgumentsCase{{"kestrune", "\ttab.txt"}, "\ttab.txt"},
                      ArgumentsCase{{"kestrune", "a", "", "b"}, "a  b"},
                      ArgumentsCase{{"kestrune"}, ""}, ArgumentsCase{{"kestrune", ""}, ""},
                      ArgumentsCase{{"kestrune", nullptr}, ""}, ArgumentsCase{{}, ""}));

}  // namespace
}  // namespace kestrune::platform
