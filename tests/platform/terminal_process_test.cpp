#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix/posix_process.h"
#include "read_until.h"

namespace kestrune::platform {
namespace {

class ProcessEnd : public ::testing::TestWithParam<int> {};

// The terminal is left (last picture, modes put back) before the process ends
// with its code.
TEST_P(ProcessEnd, LeavesTheTerminalThenExitsWithTheCode) {
  int order[2];
  ASSERT_EQ(::pipe(order), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(order[0]);
    PosixProcess process(
        [&] { [[maybe_unused]] const ssize_t written = ::write(order[1], "left", 4); });
    process.exitProcess(GetParam());
  }
  ::close(order[1]);
  char seen[8] = {};
  EXPECT_EQ(::read(order[0], seen, sizeof seen), 4);
  EXPECT_STREQ(seen, "left");
  ::close(order[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam());
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, ProcessEnd, ::testing::Values(0, 255));

/// Where standard error goes at the end of a run.
enum class ErrorOutput { terminalAddingCr, terminalAddingNoCr, pipe };

struct ReportCase {
  ErrorOutput output;
  const char* arrives;
};

class ReportLines : public ::testing::TestWithParam<ReportCase> {};

// The lines told at the end reach a terminal ending in exactly CR LF, what
// its output modes are; a pipe or file gets them as they are, ending in LF.
TEST_P(ReportLines, EndInCrLfOnATerminalAndLfElsewhere) {
  int reader = -1;
  int writer = -1;
  if (GetParam().output == ErrorOutput::pipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    reader = ends[0];
    writer = ends[1];
  } else {
    ASSERT_EQ(::openpty(&reader, &writer, nullptr, nullptr, nullptr), 0);
    termios modes{};
    ASSERT_EQ(::tcgetattr(writer, &modes), 0);
    modes.c_oflag |= OPOST;
    if (GetParam().output == ErrorOutput::terminalAddingCr)
      modes.c_oflag |= ONLCR;
    else
      modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ASSERT_EQ(::tcsetattr(writer, TCSANOW, &modes), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(writer, STDERR_FILENO);
    PosixProcess process(nullptr);
    process.exitProcessTelling(0, "one\ntwo\n");
  }
  const std::string expected = GetParam().arrives;
  EXPECT_EQ(
      readUntil(reader, [&](const std::string& seen) { return seen.size() >= expected.size(); }),
      expected);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  ::close(reader);
  ::close(writer);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, ReportLines,
    ::testing::Values(ReportCase{ErrorOutput::terminalAddingCr, "one\r\ntwo\r\n"},
                      ReportCase{ErrorOutput::terminalAddingNoCr, "one\r\ntwo\r\n"},
                      ReportCase{ErrorOutput::pipe, "one\ntwo\n"}));

}  // namespace
}  // namespace kestrune::platform
