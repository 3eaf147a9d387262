// Files another program holds for a moment are waited for; files this run
// holds itself, and files held for good, fail as before. The pauses go
// through the test process, so nothing here really waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "textfile/file_channels.h"
#include "textfile/sequential_write.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

using std::chrono::milliseconds;

/// A lock taken through another open file description, which flock treats
/// as another program's.
class OtherHolder {
 public:
  explicit OtherHolder(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherHolder() { release(); }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;

  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class HeldFileTest : public TextFileTest {
 protected:
  TestProcess& process() { return platform.process; }

  /// Lets go of `holder` at the `pauses`-th pause of the run.
  void releaseAfter(OtherHolder& holder, int pauses) {
    process().onSleep = [this, &holder, pauses](milliseconds) {
      if (process().pauses == pauses) holder.release();
    };
  }
};

TEST_F(HeldFileTest, AFileAnotherProgramLetsGoOfWithinTheWaitIsOpened) {
  for (const std::uint16_t mode : {MODE_APPEND, MODE_INPUT}) {
    const std::string name = dir.write("held.txt", "old\r\n");
    OtherHolder holder(name);
    process().pauses = 0;
    releaseAfter(holder, 10);
    rt.runError = 0;
    openChannel(rt, name, 1, mode, 128);
    EXPECT_EQ(rt.runError, 0);
    ASSERT_NE(findChannel(rt, 1), nullptr);
    EXPECT_EQ(process().pauses, 10) << "it was tried again after each pause";
    closeChannel(rt, 1);
  }
}

TEST_F(HeldFileTest, AFileHeldThroughoutFailsAfterAboutTwoSecondsAsBefore) {
  const std::string name = dir.write("held.txt", "precious\r\n");
  OtherHolder holder(name);
  openChannel(rt, name, 1, MODE_APPEND, 128);
  EXPECT_EQ(rt.runError, 70);
  EXPECT_EQ(findChannel(rt, 1), nullptr);
  EXPECT_EQ(process().slept, milliseconds(2000));
  EXPECT_GE(process().pauses, 20) << "short pauses, not one long one";
  writeLine(rt, 1, "never");
  EXPECT_EQ(dir.read("held.txt"), "precious\r\n");
}

TEST_F(HeldFileTest, AFileThisRunHoldsOnAnotherChannelFailsAtOnceUnderAnyName) {
  const std::string name = dir.write("mine.txt", "abc");
  ::symlink(name.c_str(), dir.file("alias.txt").c_str());
  openChannel(rt, name, 1, MODE_APPEND, 128);
  ASSERT_EQ(rt.runError, 0);
  for (const std::string& other : {name, dir.file("./mine.txt"), dir.file("alias.txt")}) {
    rt.runError = 0;
    openChannel(rt, other, 2, MODE_INPUT, 128);
    EXPECT_EQ(rt.runError, 70) << other;
  }
  EXPECT_EQ(process().pauses, 0) << "a run never waits for itself";
  closeChannel(rt, 1);
}

TEST_F(HeldFileTest, OtherRefusalsAreNotWaitedFor) {
  rt.runError = 0;
  openChannel(rt, dir.file("missing.txt"), 1, MODE_INPUT, 128);
  EXPECT_EQ(rt.runError, 53);
  files.failCall(FileCall::create, platform::os_error::ACCESS_DENIED);
  openChannel(rt, dir.file("denied.txt"), 1, MODE_APPEND, 128);
  EXPECT_EQ(rt.runError, 70);
  EXPECT_EQ(process().pauses, 0);
}

// ------------------------------------------------- file systems without locks

template <int Error>
int refuseLock(int /*fd*/, int /*operation*/) {
  errno = Error;
  return -1;
}

struct LockRefusal {
  const char* what;
  platform::PosixFileSystem::LockCall lock;
  RunError expected;
};

class LockRefusalTest : public ::testing::TestWithParam<LockRefusal> {};

TEST_P(LockRefusalTest, AnUnsupportedLockStillOpensAHeldOneDoesNot) {
  TempDirectory dir;
  platform::PosixFileSystem posix(GetParam().lock);
  FaultFileSystem files{posix};
  TestPlatform platform{80, 25, &files};
  Runtime& rt = platform.runtime;

  const std::string name = dir.write("t.txt", "old\r\n");
  openChannel(rt, name, 1, MODE_APPEND, 128);
  EXPECT_EQ(rt.runError, GetParam().expected);
  writeLine(rt, 1, "new");
  closeChannel(rt, 1);
  EXPECT_EQ(dir.read("t.txt"), GetParam().expected == 0 ? "old\r\nnew\r\n" : "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(Locks, LockRefusalTest,
                         ::testing::Values(LockRefusal{"EOPNOTSUPP", refuseLock<EOPNOTSUPP>, 0},
                                           LockRefusal{"ENOLCK", refuseLock<ENOLCK>, 0},
                                           LockRefusal{"ENOSYS", refuseLock<ENOSYS>, 0},
                                           LockRefusal{"EWOULDBLOCK", refuseLock<EWOULDBLOCK>, 70},
                                           LockRefusal{"EIO", refuseLock<EIO>, 75}),
                         [](const ::testing::TestParamInfo<LockRefusal>& refusal) {
                           return std::string(refusal.param.what);
                         });

}  // namespace
}  // namespace kestrune::testing
