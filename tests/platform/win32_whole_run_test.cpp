// Windows only: whole runs of the program on an in-memory console and the
// Win32 file system, in a fresh current directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/start_up.h"
#include "platform/win32/win32_file_system.h"
#include "support/test_platform.h"
#include "win32_temp_directory.h"

namespace kestrune {
namespace {

// The configuration every run reads: a count, then two name and signature-file pairs. As the tests
// below show, the reply "1" picks short.sig and "2" picks long.sig.
constexpr const char* TWO_ENTRIES = "2\r\nShort\r\nshort.sig\r\nLong\r\nlong.sig\r\n";
// The closing line expected after every appended signature.
constexpr const char* TAGLINE = "* Kestrune/Win32 v1.00 Alpha *\r\n";

class Win32WholeRunTest : public ::testing::Test {
 protected:
  /// Runs the program with `commandTail` and the keys of `typed`; returns
  /// its exit code.
  int runWith(const std::string& commandTail, const std::string& typed) {
    // The 80 by 25 in-memory console stands in for the screen and keyboard. Files go through
    // files_, the real Win32 file system, so relative names resolve in the fresh current
    // directory.
    testing::TestPlatform run(80, 25, &files_);
    testing::typeText(run.console, typed);
    run.services.commandLine = "kestrune.exe " + commandTail;
    return runProgram(run.services);
  }

  testing::Win32TempDirectory dir_;
  // Needs dir_ built first, which the declaration order gives; for the same reason it is destroyed
  // before dir_ is.
  testing::CurrentDirectoryScope inside_{dir_.path()};
  platform::Win32FileSystem files_;
};

TEST_F(Win32WholeRunTest, TheChosenSignatureIsAppendedToTheTarget) {
  dir_.write("kest.cfg", TWO_ENTRIES);
  dir_.write("short.sig", "S\r\n");
  // The expected text below stops at "Line two" and adds a line end. So the 0x1A byte ends the
  // signature, and the bytes after it are dropped.
  dir_.write("long.sig", "Line one\r\nLine two\x1Aignored");
  dir_.write("target.txt", "Dear all,\r\n");
  // The keys are an Enter, then "2" and Enter. The target keeps its text, followed by "----", the
  // signature, a line holding one blank, and the tagline.
  EXPECT_EQ(runWith("target.txt", "\r2\r"), 0);
  EXPECT_EQ(dir_.read("target.txt"),
            std::string("Dear all,\r\n----\r\nLine one\r\nLine two\r\n \r\n") + TAGLINE);
}

TEST_F(Win32WholeRunTest, AMissingTargetIsCreatedAndATargetInADirectoryWorks) {
  dir_.write("kest.cfg", TWO_ENTRIES);
  dir_.write("short.sig", "S\r\n");
  std::filesystem::create_directory("sub");
  // The backslash path resolves into the directory made just above, and the missing file is
  // created there.
  EXPECT_EQ(runWith("sub\\new.txt", "\r1\r"), 0);
  EXPECT_EQ(dir_.read("sub\\new.txt"), std::string("----\r\nS\r\n \r\n") + TAGLINE);
}

TEST_F(Win32WholeRunTest, ATargetHeldOpenByAnotherProgramStaysUnchanged) {
  dir_.write("kest.cfg", TWO_ENTRIES);
  dir_.write("short.sig", "S\r\n");
  const std::string target = dir_.write("target.txt", "mine\r\n");
  // Share mode 0 refuses every other open of the file while this handle lives.
  const platform::FileHandle holder =
      files_.createFile(target.c_str(), platform::GENERIC_READ, 0, false, platform::OPEN_EXISTING,
                        platform::FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(holder, platform::INVALID_FILE_HANDLE);
  // The refused open still ends the run with exit code 0.
  EXPECT_EQ(runWith("target.txt", "\r1\r"), 0);
  // Closed before the read-back, since share mode 0 would refuse that open as well.
  files_.closeHandle(holder);
  EXPECT_EQ(dir_.read("target.txt"), "mine\r\n");
}

TEST_F(Win32WholeRunTest, AnEmptyReplyLeavesTheTargetUntouched) {
  dir_.write("kest.cfg", TWO_ENTRIES);
  // An empty reply after the first Enter writes nothing, so the target is never created.
  EXPECT_EQ(runWith("target.txt", "\r\r"), 0);
  EXPECT_FALSE(std::filesystem::exists("target.txt"));
}

}  // namespace
}  // namespace kestrune
