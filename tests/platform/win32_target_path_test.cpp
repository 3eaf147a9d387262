// Windows only: whole runs on the Win32 file system that show which file the
// block lands in: a quoted path names the file without its quotes, a name
// too long for the OS is refused whole, and a file another program holds
// for a moment is waited for (the pauses go through the test process, so
// nothing here really waits).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "frame/run_error.h"
#include "platform/win32/win32_file_system.h"
#include "support/temp_directory.h"
#include "support/test_keys.h"
#include "support/whole_run.h"

namespace kestrune {
namespace {

using namespace std::string_literals;

// The kest.cfg file holds 1, the entry Short and its signature path short.sig, which the
// constructor also writes.
constexpr const char* ONE_ENTRY = "1\r\nShort\r\nshort.sig\r\n";
using testing::blockOf;

/// Every path below the current directory.
std::set<std::string> everythingHere() {
  // The paths are relative to the current directory, which inside_ makes the test's directory, so
  // the set lists every file and folder a run left there.
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
    found.insert(std::filesystem::relative(entry.path(), ".").string());
  return found;
}

class Win32TargetPathTest : public ::testing::Test {
 protected:
  Win32TargetPathTest() {
    dir_.write("kest.cfg", ONE_ENTRY);
    dir_.write("short.sig", "S\r\n");
  }

  /// Runs the program on `run` with the Windows command line "kestrune.exe
  /// <tail>", replying 1, start-up to exit; returns its exit code. What it
  /// told at its end is then in `run.process.standardError`.
  static int runWith(testing::TestPlatform& run, const std::string& tail) {
    // The keys typed are Enter, then the reply 1 and Enter.
    testing::typeText(run.console, "\r1\r");
    run.services.commandLine = "kestrune.exe " + tail;
    // The Windows style makes the tail follow the Windows quoting rules.
    run.services.commandLineStyle = platform::CommandLineStyle::windows;
    return run.runToExit();
  }

  /// True when `told` is one line about `subject` that ends in `outcome`.
  static bool tellsOneLine(const std::string& told, const std::string& subject,
                           const std::string& outcome) {
    const std::string start = "kestrune: " + subject + ": ";
    const std::string end = "; " + outcome + "\n";
    // The length check leaves room for text between start and end, and the find check makes the
    // final newline the only one. For example, "kestrune: t.txt: held; nothing was appended\n"
    // passes for subject t.txt.
    return told.size() > start.size() + end.size() && told.starts_with(start) &&
           told.ends_with(end) && told.find('\n') == told.size() - 1;
  }

  /// Opens `name` exclusively, as another program holding it would.
  platform::FileHandle hold(const std::string& name) {
    // The file is opened with share mode 0 and not inherited, so any open the run makes of the
    // same file fails until the holder is closed.
    const platform::FileHandle holder =
        files_.createFile(dir_.file(name).c_str(), platform::READ_ACCESS, 0, false,
                          platform::OPEN_ONLY_EXISTING, platform::ATTRIBUTES_NORMAL);
    EXPECT_NE(holder, platform::INVALID_FILE_HANDLE);
    return holder;
  }

  testing::TempDirectory dir_;
  // inside_ is built after dir_, so it can enter dir_'s path; it is destroyed before dir_, so the
  // old current directory is back before the directory is removed.
  testing::CurrentDirectory inside_{dir_.path()};
  platform::Win32FileSystem files_;
  // These are the two files the constructor writes; a refused run must leave exactly these.
  const std::set<std::string> before_ = {"kest.cfg", "short.sig"};
};

struct QuotedTail {
  const char* what;
  std::string tail;  ///< "<dir>" stands for the test's directory
  std::string target;
};

class Win32QuotedTail : public Win32TargetPathTest,
                        public ::testing::WithParamInterface<QuotedTail> {};

TEST_P(Win32QuotedTail, TheBlockLandsInTheFileNamedWithoutQuotes) {
  // The "a b" folder must exist for the case that names a file inside it.
  std::filesystem::create_directory("a b");
  std::string tail = GetParam().tail;
  // The five characters of "<dir>" are replaced by the test directory's full path.
  if (const auto at = tail.find("<dir>"); at != std::string::npos) tail.replace(at, 5, dir_.path());
  testing::TestPlatform run(80, 25, &files_);
  EXPECT_EQ(runWith(run, tail), 0);
  EXPECT_EQ(run.process.standardError, "") << GetParam().what;
  // The target did not exist before, so it holds exactly the block built from short.sig's content.
  EXPECT_EQ(dir_.read(GetParam().target), blockOf("S\r\n")) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Tails, Win32QuotedTail,
                         ::testing::Values(QuotedTail{"quoted name", "\"my notes.txt\"",
                                                      "my notes.txt"},
                                           QuotedTail{"quoted folder of a full path",
                                                      "\"<dir>\\a b\"\\c.txt", "a b\\c.txt"},
                                           QuotedTail{"no quotes", "plain.txt", "plain.txt"}),
                         [](const ::testing::TestParamInfo<QuotedTail>& param) {
                           // gtest allows only letters, digits and underscores in parameter names,
                           // so each space becomes an underscore.
                           std::string name = param.param.what;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST_F(Win32TargetPathTest, ANameTooLongForTheOsIsRefusedAndNothingIsCreated) {
  testing::TestPlatform run(80, 25, &files_);
  // 300 characters is past the 260 of MAX_PATH.
  const std::string name(300, 'n');
  EXPECT_EQ(runWith(run, name), EXIT_NOT_APPENDED);
  EXPECT_PRED3(tellsOneLine, run.process.standardError, name, "nothing was appended");
  // The refusal comes before anything is created: the directory still holds only the two starting
  // files.
  EXPECT_EQ(everythingHere(), before_);
}

TEST_F(Win32TargetPathTest, AZeroByteInTheTargetOrASignaturePathIsRefused) {
  testing::TestPlatform first(80, 25, &files_);
  // The s suffix keeps the zero byte inside the string; the message shows that byte as '?'.
  EXPECT_EQ(runWith(first, "t.txt\0.bak"s), EXIT_NOT_APPENDED);
  EXPECT_PRED3(tellsOneLine, first.process.standardError, "t.txt?.bak", "nothing was appended");
  EXPECT_EQ(everythingHere(), before_);

  // A zero byte in the signature path still lets the bare block be appended, but the file's lines
  // are left out, so t.txt holds blockOf("").
  dir_.write("kest.cfg", "1\r\nZero\r\nshort.sig\0.old\r\n"s);
  testing::TestPlatform second(80, 25, &files_);
  EXPECT_EQ(runWith(second, "t.txt"), EXIT_NOT_APPENDED);
  EXPECT_PRED3(tellsOneLine, second.process.standardError, "short.sig?.old",
               "the block was appended without its lines");
  EXPECT_EQ(dir_.read("t.txt"), blockOf(""));
}

TEST_F(Win32TargetPathTest, TheTargetAsItsOwnSignatureGivesTheBareBlockAtOnce) {
  dir_.write("t.txt", "Old\r\n");
  // Both spellings name t.txt: ".\" is the current directory, and Windows names ignore case.
  for (const char* path : {"t.txt", ".\\T.TXT"}) {
    dir_.write("kest.cfg", "1\r\nItself\r\n"s + path + "\r\n");
    testing::TestPlatform run(80, 25, &files_);
    EXPECT_EQ(runWith(run, "t.txt"), EXIT_NOT_APPENDED);
    EXPECT_EQ(run.process.standardError,
              std::string("kestrune: ") + path +
                  ": is the target file itself; the block was appended without its lines\n");
    EXPECT_EQ(run.process.pauses, 0) << path << ": a run never waits for itself";
  }
  // Each of the two runs appended one bare block after the old line.
  EXPECT_EQ(dir_.read("t.txt"), "Old\r\n" + blockOf("") + blockOf(""));
}

TEST_F(Win32TargetPathTest, ATargetAnotherProgramHoldsForAMomentGetsTheBlock) {
  dir_.write("t.txt", "Old\r\n");
  platform::FileHandle holder = hold("t.txt");
  testing::TestPlatform run(80, 25, &files_);
  // On the pause at which the count reads 10 the holder is closed, so the run's next attempt opens
  // the file and it ends after exactly 10 pauses.
  run.process.onSleep = [&](std::chrono::milliseconds) {
    if (run.process.pauses == 10) files_.closeHandle(holder);
  };
  EXPECT_EQ(runWith(run, "t.txt"), 0);
  EXPECT_EQ(run.process.standardError, "") << "a hold that ended in time is no failure";
  EXPECT_EQ(run.process.pauses, 10);
  EXPECT_EQ(dir_.read("t.txt"), "Old\r\n" + blockOf("S\r\n"));
}

TEST_F(Win32TargetPathTest, ATargetHeldThroughoutStaysUnchangedAndTheRunEnds) {
  dir_.write("t.txt", "Old\r\n");
  const platform::FileHandle holder = hold("t.txt");
  testing::TestPlatform run(80, 25, &files_);
  EXPECT_EQ(runWith(run, "t.txt"), EXIT_NOT_APPENDED);
  EXPECT_EQ(run.process.standardError,
            "kestrune: t.txt: held by another program; nothing was appended\n");
  // The holder is closed only after the run has ended, so none of its attempts could open the
  // file.
  files_.closeHandle(holder);
  // The run gave up after pauses adding up to 2000 ms; these go through the test process, so no
  // real time passed.
  EXPECT_EQ(run.process.slept, std::chrono::milliseconds(2000));
  EXPECT_EQ(dir_.read("t.txt"), "Old\r\n");
}

}  // namespace
}  // namespace kestrune
