// The name a channel opens is the whole name the caller gave: never cut,
// never read only up to a zero byte.
#include <gtest/gtest.h>

#include <string>

#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

class FileNameTest : public TextFileTest {};

// Cutting the name to its first 255 bytes would give a legal, different file. So the whole
// 300-byte name is passed to the OS, refused with 75 in both modes, and no entry is created.
TEST_F(FileNameTest, ANameComponentTooLongForTheOsIsRefusedWholeAndNothingIsCreated) {
  // Its first 255 bytes would be a legal name: cutting there made another file.
  const std::string name = dir.file(std::string(300, 'z'));
  const std::size_t entries = memory.entryCount();
  for (const std::uint16_t mode : {MODE_APPEND, MODE_INPUT}) {
    EXPECT_EQ(failureOf(channels.failures, [&] { openChannel(channels, name, 1, mode, 128); }), 75)
        << "an invalid or too long name";
    EXPECT_EQ(files.lastName(), name) << "the OS was handed the whole name";
    EXPECT_EQ(findChannel(channels, 1), nullptr);
  }
  EXPECT_EQ(memory.entryCount(), entries) << "nothing was created";
}

// Each pass adds a separator and 60 bytes until the folder path reaches 290 bytes, so the full
// name passes 300 bytes. It must open and be stored whole, with no part dropped.
TEST_F(FileNameTest, ALegalPathLongerThan255BytesIsOpenedWhole) {
  std::string folder = dir.file("");
  while (folder.size() < 290) folder += "/" + std::string(60, 'd');
  memory.addDirectory(folder);
  const std::string name = folder + "/target.txt";
  ASSERT_GT(name.size(), 300U);

  openChannel(channels, name, 1, MODE_APPEND, 128);
  ASSERT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(findChannel(channels, 1)->fileName, name);
  writeLine(channels, 1, "kept");
  closeChannel(channels, 1);
  EXPECT_EQ(memory.contents(name), "kept\r\n");
}

// The wildcard sits after 300 bytes, so it is found only if the check reads the whole name. It is
// refused with 64 before any create.
TEST_F(FileNameTest, AWildcardAnywhereInALongNameIsRefusedBeforeTheOs) {
  const std::string name = dir.file(std::string(300, 'n') + "*");
  openChannel(channels, name, 1, MODE_APPEND, 128);
  EXPECT_EQ(channels.failures.runError, 64);
  EXPECT_EQ(files.calls(FileCall::create), 0);
}

// Reading only up to the zero byte would open the existing file "a". Instead the name is refused
// with 75, with no create, and "a" keeps its bytes.
TEST_F(FileNameTest, ANameHoldingAZeroByteIsRefusedWithoutAnOsCall) {
  dir.write("a", "first");
  const std::size_t entries = memory.entryCount();
  const std::string name = dir.file(std::string("a\0b", 3));
  for (const std::uint16_t mode : {MODE_INPUT, MODE_APPEND}) {
    EXPECT_EQ(failureOf(channels.failures, [&] { openChannel(channels, name, 1, mode, 128); }), 75)
        << "an invalid name";
    EXPECT_EQ(findChannel(channels, 1), nullptr);
  }
  EXPECT_EQ(files.calls(FileCall::create), 0);
  EXPECT_EQ(dir.read("a"), "first");
  EXPECT_EQ(memory.entryCount(), entries) << "nothing was created";
}

// The blanks are not trimmed: the OS gets the name with them, and the file is created under it.
TEST_F(FileNameTest, BlanksAroundANameReachTheOs) {
  openChannel(channels, dir.file(" b "), 2, MODE_APPEND, 128);
  closeChannel(channels, 2);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(files.lastName(), dir.file(" b "));
  EXPECT_TRUE(dir.exists(" b "));
}

}  // namespace
}  // namespace kestrune::testing
