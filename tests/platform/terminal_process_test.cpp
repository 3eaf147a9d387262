#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/posix_process.h"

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

}  // namespace
}  // namespace kestrune::platform
