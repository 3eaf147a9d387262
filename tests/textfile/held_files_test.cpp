// Files another program holds for a moment are waited for; files this run
// holds itself, and files held for good, fail as before. The pauses go
// through the test process, so nothing here really waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "textfile/file_channels.h"
#include "textfile/sequential_write.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

using std::chrono::milliseconds;

/// Another program's exclusive open of a file.
class OtherHolder {
 public:
  // Opens the existing file through the in-memory file system with read access and a share
  // argument of 0, so the file layer under test finds it held until release.
  OtherHolder(platform::MemoryFileSystem& files, const std::string& name)
      : files_(files),
        handle_(files.createFile(name.c_str(), platform::READ_ACCESS, 0, false,
                                 platform::OPEN_ONLY_EXISTING, platform::ATTRIBUTES_NORMAL)) {
    // OPEN_ONLY_EXISTING fails on a file that was not written first, and the test would then
    // measure no hold at all.
    EXPECT_NE(handle_, platform::INVALID_FILE_HANDLE);
  }
  ~OtherHolder() { release(); }
  // Copying is deleted so that no two objects close the same handle.
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;

  // The handle is reset after closing, so a second call, including the one from the destructor,
  // closes nothing.
  void release() {
    if (handle_ != platform::INVALID_FILE_HANDLE) files_.closeHandle(handle_);
    handle_ = platform::INVALID_FILE_HANDLE;
  }

 private:
  platform::MemoryFileSystem& files_;
  platform::FileHandle handle_;
};

class HeldFileTest : public TextFileTest {
 protected:
  TestProcess& process() { return platform.process; }

  /// Lets go of `holder` at the `pauses`-th pause of the run.
  void releaseAfter(OtherHolder& holder, int pauses) {
    // The hook runs at every pause. With pauses set to 10, the open succeeds with a count of
    // exactly 10, so the count already includes the current pause when it is compared. holder is
    // captured by reference and must outlive the open.
    process().onSleep = [this, &holder, pauses](milliseconds) {
      if (process().pauses == pauses) holder.release();
    };
  }
};

TEST_F(HeldFileTest, AFileAnotherProgramLetsGoOfWithinTheWaitIsOpened) {
  for (const std::uint16_t mode : {MODE_APPEND, MODE_INPUT}) {
    const std::string name = dir.write("held.txt", "old\r\n");
    OtherHolder holder(memory, name);
    // The counter is reset for each mode, because the hook compares against the total and the
    // second round would otherwise start at 10.
    process().pauses = 0;
    releaseAfter(holder, 10);
    EXPECT_EQ(failureOf(channels.failures, [&] { openChannel(channels, name, 1, mode, 128); }), 0);
    ASSERT_NE(findChannel(channels, 1), nullptr);
    EXPECT_EQ(process().pauses, 10) << "it was tried again after each pause";
    closeChannel(channels, 1);
  }
}

TEST_F(HeldFileTest, AFileHeldThroughoutFailsAfterAboutTwoSecondsAsBefore) {
  const std::string name = dir.write("held.txt", "precious\r\n");
  OtherHolder holder(memory, name);
  openChannel(channels, name, 1, MODE_APPEND, 128);
  EXPECT_EQ(channels.failures.runError, 70);
  EXPECT_EQ(findChannel(channels, 1), nullptr);
  EXPECT_EQ(process().slept, milliseconds(2000));
  EXPECT_GE(process().pauses, 20) << "short pauses, not one long one";
  // Channel 1 was never made by the failed open, so this write changes nothing and the held file
  // keeps its old content.
  writeLine(channels, 1, "never");
  EXPECT_EQ(dir.read("held.txt"), "precious\r\n");
}

TEST_F(HeldFileTest, AFileThisRunHoldsOnAnotherChannelFailsAtOnceUnderAnyName) {
  const std::string name = dir.write("mine.txt", "abc");
  openChannel(channels, name, 1, MODE_APPEND, 128);
  ASSERT_EQ(channels.failures.runError, 0);
  for (const std::string& other :
       {name, dir.file("./mine.txt"), dir.file("MINE.TXT"), dir.file("../kestrune/mine.txt")}) {
    EXPECT_EQ(
        failureOf(channels.failures, [&] { openChannel(channels, other, 2, MODE_INPUT, 128); }), 70)
        << other;
  }
  EXPECT_EQ(process().pauses, 0) << "a run never waits for itself";
  closeChannel(channels, 1);
}

TEST_F(HeldFileTest, OtherRefusalsAreNotWaitedFor) {
  openChannel(channels, dir.file("missing.txt"), 1, MODE_INPUT, 128);
  EXPECT_EQ(channels.failures.runError, 53);
  // Only the create call fails, with an access refusal. It gives 70 like a hold but is not
  // retried, just as the missing file's 53 was not.
  files.failCall(FileCall::create, platform::os_error::ACCESS_DENIED);
  openChannel(channels, dir.file("denied.txt"), 1, MODE_APPEND, 128);
  EXPECT_EQ(channels.failures.runError, 70);
  EXPECT_EQ(process().pauses, 0);
}

}  // namespace
}  // namespace kestrune::testing
