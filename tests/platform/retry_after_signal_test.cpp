#include "platform/posix/retry_after_signal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kestrune::platform {
namespace {

// A call that a signal cuts short `interruptions` times, then ends as told.
struct InterruptedCall {
  int interruptions = 0;
  int result = 0;
  int error = 0;
  int calls = 0;

  int operator()(int argument) {
    ++calls;
    if (interruptions-- > 0) {
      errno = EINTR;
      return -1;
    }
    errno = error;
    return result + argument;
  }
};

struct RetryCase {
  const char* what;
  int interruptions;
  int result;  // before the argument 1 is added
  int error;
  int expectedCalls;
};

class RetryAfterSignalTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryAfterSignalTest, RepeatsOnlyWhatASignalCutShort) {
  const RetryCase& c = GetParam();
  InterruptedCall call{c.interruptions, c.result, c.error};
  const int result = retryAfterSignal(
      -1, [&call](int argument) { return call(argument); }, 1);
  EXPECT_EQ(result, c.result + 1);
  EXPECT_EQ(errno, c.error);
  EXPECT_EQ(call.calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RetryAfterSignalTest,
    ::testing::Values(
        RetryCase{"AtOnce", 0, 4, 0, 1}, RetryCase{"AfterThreeSignals", 3, 4, 0, 4},
        // Another failure goes back as it came, with its errno.
        RetryCase{"FailureWithEio", 0, -2, EIO, 1},
        RetryCase{"FailureAfterASignal", 1, -2, EAGAIN, 2},
        // A result that is not the failure value ends it even with EINTR left in errno.
        RetryCase{"SuccessWithStaleErrno", 0, 6, EINTR, 1}),
    [](const ::testing::TestParamInfo<RetryCase>& c) { return std::string(c.param.what); });

// The real thing: a read of a pipe that a signal interrupts is made again and
// still gets the byte.
TEST(RetryAfterSignal, WorksWithTheSystemCallsThemselves) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "k", 1), 1);
  char byte = 0;
  EXPECT_EQ(retryAfterSignal(-1, ::read, ends[0], &byte, std::size_t{1}), 1);
  EXPECT_EQ(byte, 'k');
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace kestrune::platform
