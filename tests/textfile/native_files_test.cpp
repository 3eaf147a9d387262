// The file layer on the real file system of this OS, for what only a real
// OS shows: a file held by another opener, a device, bytes that really
// reach the disk. Everything else runs on the in-memory file system.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_contexts.h"
#include "support/test_folder.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"

namespace kestrune::testing {
namespace {

class NativeFilesTest : public ::testing::Test {
 protected:
  ~NativeFilesTest() override {
    closeChannel(channels, 1);
    closeChannel(channels, 2);
  }

  /// Opens `name` on `number` and gives the RunError it left (0 for none).
  RunError open(const std::string& name, std::int16_t number, std::uint16_t mode) {
    return failureOf(channels.failures, [&] { openChannel(channels, name, number, mode, 128); });
  }

  std::unique_ptr<TestFolder> dir = makeNativeFolder();
  TestChannels platform{dir->files()};
  ChannelsContext& channels = platform.channels;
};

TEST_F(NativeFilesTest, AFileHeldByAnotherOpenerIsRefusedUntilItIsLetGo) {
  const std::string name = dir->write("held.txt", "precious\r\n");
  // A second file system object opens the file as another program would.
  const std::unique_ptr<TestFolder> other = makeNativeFolder();
  const platform::FileHandle holder = other->files().createFile(
      name.c_str(), platform::READ_ACCESS, 0, false, platform::OPEN_ONLY_EXISTING, 0x80);
  ASSERT_NE(holder, platform::INVALID_FILE_HANDLE);
  EXPECT_EQ(open(name, 1, MODE_APPEND), 70);
  EXPECT_EQ(open(name, 2, MODE_INPUT), 70);
  other->files().closeHandle(holder);
  EXPECT_EQ(open(name, 1, MODE_APPEND), 0);
  writeLine(channels, 1, "added");
  closeChannel(channels, 1);
  EXPECT_EQ(dir->read("held.txt"), "precious\r\nadded\r\n");
}

TEST_F(NativeFilesTest, ADeviceOpensForInputButNotForAppending) {
  EXPECT_EQ(open(dir->deviceName(), 1, MODE_APPEND), 54);
  EXPECT_EQ(findChannel(channels, 1), nullptr);
  ASSERT_EQ(open(dir->deviceName(), 2, MODE_INPUT), 0);
  EXPECT_EQ(findChannel(channels, 2)->deviceKind, DEVICE_OTHER);
  EXPECT_TRUE(atEndOfFile(channels, 2));
}

TEST_F(NativeFilesTest, LinesReachTheDiskAndReadBackAcrossBlocks) {
  const std::string first(200, 'a');
  const std::string name = dir->write("lines.txt", "3\r\n" + first + "\r\nb\nc\rd\x1Atail");
  ASSERT_EQ(open(name, 1, MODE_INPUT), 0);
  EXPECT_EQ(readNumber(channels, 1), 3);
  EXPECT_EQ(readLine(channels, 1), first);
  EXPECT_EQ(readLine(channels, 1), "b\nc");
  EXPECT_EQ(readLine(channels, 1), "d");
  EXPECT_TRUE(atEndOfFile(channels, 1));

  ASSERT_EQ(open(dir->file("new.txt"), 2, MODE_APPEND), 0);
  writeLine(channels, 2, "----");
  closeChannel(channels, 2);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir->read("new.txt"), "----\r\n");
}

TEST_F(NativeFilesTest, MissingFilesAndDirectoriesGiveTheirCodes) {
  dir->makeDirectory("sub");
  EXPECT_EQ(open(dir->file("missing.txt"), 1, MODE_INPUT), 53);
  EXPECT_EQ(open(dir->file("nowhere/new.txt"), 1, MODE_APPEND), 76);
  EXPECT_EQ(open(dir->file("sub"), 1, MODE_APPEND), 70);
  EXPECT_FALSE(dir->exists("nowhere"));
}

}  // namespace
}  // namespace kestrune::testing
