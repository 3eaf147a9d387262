// Windows only: file channels, reading and writing over the Win32 file
// system, with the same RunErrors and file contents as on every other OS.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_file_system.h"
#include "support/test_platform.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"
#include "win32_temp_directory.h"

namespace kestrune {
namespace {

constexpr std::uint32_t RECORD_LENGTH = 128;

class Win32FileChannelsTest : public ::testing::Test {
 protected:
  // The members are built in declaration order, so dir_ and files_ exist before test_ takes the
  // address of files_ for its 80 x 25 platform.
  Win32FileChannelsTest() : test_(80, 25, &files_) {}
  // Channels 1 and 2 are closed here, while test_ still lives, which releases their files before
  // dir_ is destroyed last and removes the directory.
  ~Win32FileChannelsTest() override {
    closeChannel(rt(), 1);
    closeChannel(rt(), 2);
  }

  Runtime& rt() { return test_.runtime; }

  /// Opens `name` on `number` and gives the RunError it left (0 for none).
  RunError open(const std::string& name, std::int16_t number, std::uint16_t mode) {
    // The error is cleared first, so a code left by an earlier open is not taken for this one's.
    rt().runError = 0;
    openChannel(rt(), name, number, mode, RECORD_LENGTH);
    return rt().runError;
  }

  testing::Win32TempDirectory dir_;
  platform::Win32FileSystem files_;
  testing::TestPlatform test_;
};

struct FailedOpen {
  const char* what;
  std::string name;
  std::uint16_t mode;
  RunError code;
};

TEST_F(Win32FileChannelsTest, FailedOpensRecordTheirRunErrorAndLeaveTheChannelClosed) {
  // Each case names the RunError its open must leave. After each case, channel 1 must still be
  // free, so the next case opens on it afresh.
  const FailedOpen cases[] = {
      {"missing file", dir_.file("missing.txt"), MODE_INPUT, 53},
      {"missing directory", dir_.file("nowhere\\missing.txt"), MODE_INPUT, 76},
      {"missing directory, append", dir_.file("nowhere\\new.txt"), MODE_APPEND, 76},
      {"name in quotes", "\"" + dir_.file("x.txt") + "\"", MODE_INPUT, 75},
      {"append on a device", "NUL", MODE_APPEND, 54},
  };
  for (const FailedOpen& c : cases) {
    EXPECT_EQ(open(c.name, 1, c.mode), c.code) << c.what;
    EXPECT_EQ(findChannel(rt(), 1), nullptr) << c.what;
  }
}

TEST_F(Win32FileChannelsTest, AFileOpenOnOneChannelIsRefusedOnAnother) {
  const std::string name = dir_.write("held.txt", "x\r\n");
  ASSERT_EQ(open(name, 1, MODE_APPEND), 0);
  // While channel 1 holds the file, channel 2 is refused it in both modes with 70; once channel 1
  // closes, the same open succeeds.
  EXPECT_EQ(open(name, 2, MODE_INPUT), 70);
  EXPECT_EQ(open(name, 2, MODE_APPEND), 70);
  closeChannel(rt(), 1);
  EXPECT_EQ(open(name, 2, MODE_INPUT), 0);
}

TEST_F(Win32FileChannelsTest, AnInputChannelHoldsTheFirstBlockAndAnAppendChannelStandsAtTheEnd) {
  // The 10-byte file fits in the first block, so the channel's fill is 10 right after opening.
  ASSERT_EQ(open(dir_.write("ten.txt", "0123456789"), 1, MODE_INPUT), 0);
  EXPECT_EQ(findChannel(rt(), 1)->fill, 10U);
  ASSERT_EQ(open(dir_.write("long.txt", std::string(1000, 'x')), 2, MODE_APPEND), 0);
  // An append channel opens positioned at the file's size: 1000 for this file.
  EXPECT_EQ(findChannel(rt(), 2)->position, 1000U);
  EXPECT_EQ(findChannel(rt(), 2)->deviceKind, DEVICE_DISK);
}

TEST_F(Win32FileChannelsTest, AppendingCreatesAMissingFileAndWritesCrLfLines) {
  ASSERT_EQ(open(dir_.file("new.txt"), 1, MODE_APPEND), 0);
  writeLine(rt(), 1, "----");
  // An empty line still writes its CR LF, and the reopened file is appended to, not truncated.
  writeLine(rt(), 1, "");
  closeChannel(rt(), 1);
  ASSERT_EQ(open(dir_.file("new.txt"), 1, MODE_APPEND), 0);
  writeLine(rt(), 1, "more");
  closeChannel(rt(), 1);
  EXPECT_EQ(rt().runError, 0);
  EXPECT_EQ(dir_.read("new.txt"), "----\r\n\r\nmore\r\n");
}

TEST_F(Win32FileChannelsTest, ReadingFollowsTheLineRulesAcrossBlocks) {
  // A long first line makes the reader cross a block edge.
  const std::string first(200, 'a');
  // After "3" and the 200 a's, "b\nc" keeps its lone LF inside one line, a lone CR ends the line
  // "d", and 0x1A ends the file before "tail".
  const std::string name = dir_.write("lines.txt", "3\r\n" + first + "\r\nb\nc\rd\x1Atail");
  ASSERT_EQ(open(name, 1, MODE_INPUT), 0);
  EXPECT_EQ(readNumber(rt(), 1), 3);
  EXPECT_EQ(readLine(rt(), 1), first);
  EXPECT_EQ(readLine(rt(), 1), "b\nc");
  EXPECT_EQ(readLine(rt(), 1), "d");
  // The end of the file is reported at the 0x1A, though the bytes of "tail" follow it.
  EXPECT_TRUE(atEndOfFile(rt(), 1));
  EXPECT_EQ(rt().runError, 0);
}

}  // namespace
}  // namespace kestrune
