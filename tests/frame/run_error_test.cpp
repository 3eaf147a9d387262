/*
 * Checks raiseError. It stores the latest code in failures.runError and returns, it turns code 0
 * into 51, and for codes 241, 242 and 255 it ends the process with EXIT_FATAL. The test sees that
 * exit as a ProcessExited thrown out of the call.
 */
#include "frame/run_error.h"

#include <gtest/gtest.h>

#include "support/test_process.h"

namespace kestrune {
namespace {

using testing::ProcessExited;
using testing::TestProcess;

TEST(RaiseErrorTest, RecordsTheLatestCodeAndReturns) {
  TestProcess process;
  Failures failures(process);
  raiseError(failures, 53);
  EXPECT_EQ(failures.runError, 53);
  raiseError(failures, 240);
  EXPECT_EQ(failures.runError, 240);
}

TEST(RaiseErrorTest, CodeZeroCountsAsFiftyOne) {
  TestProcess process;
  Failures failures(process);
  raiseError(failures, 0);
  EXPECT_EQ(failures.runError, 51);
}

TEST(RaiseErrorTest, FatalCodesEndTheProcessWith255) {
  for (const std::uint8_t code : {std::uint8_t{241}, std::uint8_t{242}, std::uint8_t{255}}) {
    TestProcess process;
    Failures failures(process);
    try {
      raiseError(failures, code);
      FAIL() << "code " << int{code} << " returned";
    } catch (const ProcessExited& exited) {
      EXPECT_EQ(exited.exitCode, EXIT_FATAL);
      // The fatal code is still recorded in runError before the process ends.
      EXPECT_EQ(failures.runError, code);
    }
  }
}

}  // namespace
}  // namespace kestrune
