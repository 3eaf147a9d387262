#include "frame/run_error.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace kestrune {
namespace {

using testing::ProcessExited;
using testing::TestPlatform;

TEST(RaiseErrorTest, RecordsTheLatestCodeAndReturns) {
  TestPlatform test(80, 25);
  raiseError(test.runtime, 53);
  EXPECT_EQ(test.runtime.runError, 53);
  raiseError(test.runtime, 240);
  EXPECT_EQ(test.runtime.runError, 240);
}

TEST(RaiseErrorTest, CodeZeroCountsAsFiftyOne) {
  TestPlatform test(80, 25);
  raiseError(test.runtime, 0);
  EXPECT_EQ(test.runtime.runError, 51);
}

TEST(RaiseErrorTest, FatalCodesEndTheProcessWith255) {
  for (const std::uint8_t code : {std::uint8_t{241}, std::uint8_t{242}, std::uint8_t{255}}) {
    TestPlatform test(80, 25);
    try {
      raiseError(test.runtime, code);
      FAIL() << "code " << int{code} << " returned";
    } catch (const ProcessExited& exited) {
      EXPECT_EQ(exited.exitCode, EXIT_FATAL);
      EXPECT_EQ(test.runtime.runError, code);
    }
  }
}

}  // namespace
}  // namespace kestrune
