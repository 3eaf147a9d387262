// Whole runs on the real file system of this OS, in a fresh current
// directory: the list, the signature and the target are real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frame/run_error.h"
#include "frame/start_up.h"
#include "support/temp_directory.h"
#include "support/test_folder.h"
#include "support/test_keys.h"
#include "support/whole_run.h"

namespace kestrune::testing {
namespace {

// A list of two entries: a count, then a description and a path for each entry, separated by CRLF.
// The second path points into a subfolder.
constexpr const char* LIST = "2\r\nShort\r\nshort.sig\r\nLong\r\nsub/long.sig\r\n";
// Every appended block ends with this line, after a line holding a single blank.
constexpr const char* TAGLINE = "* Kestrune/Win32 v1.00 Alpha *\r\n";

class NativeRunTest : public ::testing::Test {
 protected:
  // Each call builds a fresh TestPlatform on the same native folder, so files written by earlier
  // runs remain. Only standard error is kept, in told_.
  int runWith(const std::string& commandTail, const std::string& typed) {
    TestPlatform run(80, 25, &dir_->files());
    typeText(run.console, typed);
    run.services.commandLine = "kestrune " + commandTail;
    const int exitCode = run.runToExit();
    told_ = run.process.standardError;
    return exitCode;
  }

  std::string told_;  ///< what the last run wrote to standard error at its end

  std::unique_ptr<TestFolder> dir_ = makeNativeFolder();
  // Declared after dir_ because members are built in declaration order, so the folder must exist
  // before it becomes the current directory.
  CurrentDirectory inside_{dir_->file("")};
};

TEST_F(NativeRunTest, TheChosenSignatureIsAppendedToTheTarget) {
  dir_->write("kest.cfg", LIST);
  dir_->makeDirectory("sub");
  dir_->write("sub/long.sig", "Line one\r\nLine two\x1Aignored");
  dir_->write("target.txt", "Dear all,\r\n");
  // The first Enter leaves the opening screen and "2" picks sub/long.sig. The bytes from the 0x1A
  // byte onward are not appended.
  EXPECT_EQ(runWith("target.txt", "\r2\r"), 0);
  EXPECT_EQ(told_, "");
  EXPECT_EQ(dir_->read("target.txt"),
            std::string("Dear all,\r\n----\r\nLine one\r\nLine two\r\n \r\n") + TAGLINE);
  // A missing target is created, while a missing signature still appends the separator and
  // tagline; the run then exits with EXIT_NOT_APPENDED.
  EXPECT_EQ(runWith("sub/new.txt", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(told_, "kestrune: short.sig: no such file; the block was appended without its lines\n");
  EXPECT_EQ(dir_->read("sub/new.txt"), std::string("----\r\n \r\n") + TAGLINE)
      << "a missing target is created; a missing signature adds no lines";
  // A target in a folder that does not exist is not created, and nothing is written.
  EXPECT_EQ(runWith("nowhere/new.txt", "\r2\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(told_, "kestrune: nowhere/new.txt: no such folder; nothing was appended\n");
}

TEST_F(NativeRunTest, ATargetHeldOpenByAnotherProgramStaysUnchanged) {
  dir_->write("kest.cfg", LIST);
  dir_->write("short.sig", "S\r\n");
  const std::string target = dir_->write("target.txt", "mine\r\n");
  const std::unique_ptr<TestFolder> other = makeNativeFolder();
  // A handle opened through a second folder object holds the target open for the whole run.
  const platform::FileHandle holder = other->files().createFile(
      target.c_str(), platform::READ_ACCESS, 0, false, platform::OPEN_ONLY_EXISTING, 0x80);
  ASSERT_NE(holder, platform::INVALID_FILE_HANDLE);
  EXPECT_EQ(runWith("target.txt", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(told_, "kestrune: target.txt: held by another program; nothing was appended\n");
  other->files().closeHandle(holder);
  EXPECT_EQ(dir_->read("target.txt"), "mine\r\n");
}

}  // namespace
}  // namespace kestrune::testing
