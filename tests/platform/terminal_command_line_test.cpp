#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/command_tail.h"
#include "platform/posix/command_line.h"

namespace kestrune::platform {
namespace {

struct CommandLineCase {
  std::vector<const char*> argv;
  std::string line;
  std::string tail;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, RebuildsTheLineThatGivesTheTail) {
  const auto& argv = GetParam().argv;
  const std::string line = rebuildCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line, GetParam().line);
  EXPECT_EQ(line.substr(skipProgramName(line)), GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        CommandLineCase{{"kestrune", "my", "notes.txt"}, "kestrune my notes.txt", "my notes.txt"},
        CommandLineCase{{"kestrune", "my notes.txt"}, "kestrune my notes.txt", "my notes.txt"},
        CommandLineCase{
            {"/opt/my tools/kestrune", "a.txt"}, "\"/opt/my tools/kestrune\" a.txt", "a.txt"},
        CommandLineCase{{"kest\trune", "a.txt"}, "\"kest\trune\" a.txt", "a.txt"},
        CommandLineCase{{"kestrune"}, "kestrune", ""},
        CommandLineCase{{"kestrune", ""}, "kestrune ", ""},
        CommandLineCase{{"kestrune", "a", "", "b"}, "kestrune a  b", "a  b"},
        CommandLineCase{{"kestrune", "\"q.txt\""}, "kestrune \"q.txt\"", "\"q.txt\""},
        CommandLineCase{{""}, "\"\"", ""}, CommandLineCase{{}, "\"\"", ""}));

}  // namespace
}  // namespace kestrune::platform
