// Whole runs on POSIX arguments: the block lands in the file the user named,
// byte for byte, or in no file at all. Files another program holds for a
// moment are waited for; the pauses go through the test process, so
// nothing here really waits.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "picker/posix_picker_fixture.h"
#include "platform/posix/command_line.h"

namespace kestrune {
namespace {

using testing::blockOf;
using testing::fileExists;
using testing::readFile;
using testing::writeFile;
using namespace std::string_literals;

// The list names two entries, but the fixture writes only short.sig, so runs that reply 1 append
// SHORT_LINES.
constexpr const char* TWO_ENTRIES = "2\r\nShort\r\nshort.sig\r\nLong\r\nlong.sig\r\n";
// blockOf turns these lines into the block a run is expected to append.
constexpr const char* SHORT_LINES = "S\r\n";

/// Every path below the current directory.
std::set<std::string> everythingHere() {
  // Walked recursively and made relative, so a file or folder that a run leaves anywhere below
  // shows up in the comparison.
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
    found.insert(std::filesystem::relative(entry.path(), ".").string());
  return found;
}

/// A lock on `name` through another open file description, as another
/// program holds it.
class OtherHolder {
 public:
  // Opened read-only: the flock needs only a descriptor, and an open without O_CREAT cannot make
  // the file.
  explicit OtherHolder(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY)) {
    EXPECT_GE(fd_, 0);
    // LOCK_NB makes a lock already taken fail at once instead of blocking the test.
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherHolder() { release(); }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;
  // Closing the descriptor drops its lock; fd_ becomes −1 so the destructor does not close it
  // twice.
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class TargetPathTest : public testing::PosixPickerTest {
 protected:
  TargetPathTest() {
    writeFile("kest.cfg", TWO_ENTRIES);
    writeFile("short.sig", SHORT_LINES);
  }

  /// Runs the program as a POSIX shell starts it with `argv`, replying 1.
  int runWithArguments(const std::vector<const char*>& argv, const std::string& typed = "\r1\r") {
    // The keys are queued before the run starts; argv is joined into a single command line and
    // marked POSIX style.
    testing::typeText(test_.console, typed);
    test_.services.commandLine =
        platform::joinArguments(static_cast<int>(argv.size()), argv.data());
    test_.services.commandLineStyle = platform::CommandLineStyle::posix;
    // Cleared so that told() reports only this run.
    test_.process.standardError.clear();
    return test_.runToExit();
  }

  /// Runs the program on the command tail `tail` as the platform hands it.
  int runWithTail(const std::string& tail, const std::string& typed = "\r1\r") {
    testing::typeText(test_.console, typed);
    // The tail is used unchanged, so bytes no argv string could carry, such as a zero, still reach
    // the program.
    test_.services.commandLine = tail;
    test_.services.commandLineStyle = platform::CommandLineStyle::posix;
    test_.process.standardError.clear();
    return test_.runToExit();
  }

  testing::TestProcess& process() { return test_.process; }
  /// What the last run wrote to standard error at its end.
  const std::string& told() const { return test_.process.standardError; }

  /// Lets go of `holder` at the `pauses`-th pause of the run.
  void releaseAfter(OtherHolder& holder, int pauses) {
    // Called at each pause. holder is captured by reference and must outlive the run. At the
    // pauses-th pause the lock ends, so the run's next try can succeed.
    process().onSleep = [this, &holder, pauses](std::chrono::milliseconds) {
      if (process().pauses == pauses) holder.release();
    };
  }

  // The only entries the fixture leaves; a run that appends nothing must leave exactly these.
  const std::set<std::string> before_ = {"kest.cfg", "short.sig"};
};

struct ArgumentsCase {
  const char* name;
  std::vector<const char*> argv;
  // The name the file should be created under, byte for byte.
  std::string target;
};

class TargetOfArguments : public TargetPathTest,
                          public ::testing::WithParamInterface<ArgumentsCase> {};

// Exit 0, nothing on standard error, the target holding only the block, and no other entry made.
TEST_P(TargetOfArguments, TheBlockLandsInTheFileNamedAndNowhereElse) {
  EXPECT_EQ(runWithArguments(GetParam().argv), 0);
  EXPECT_EQ(told(), "");
  EXPECT_EQ(readFile(GetParam().target), blockOf(SHORT_LINES));
  std::set<std::string> expected = before_;
  expected.insert(GetParam().target);
  EXPECT_EQ(everythingHere(), expected);
}

// Blanks at either end or doubled inside are kept, two arguments join with one blank, an argv[0]
// with a quote and a blank does not change the target, and quotes stay part of the name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, TargetOfArguments,
    ::testing::Values(
        ArgumentsCase{"LeadingBlank", {"kestrune", " lead.txt"}, " lead.txt"},
        ArgumentsCase{"TwoLeadingBlanks", {"kestrune", "  two.txt"}, "  two.txt"},
        ArgumentsCase{"DoubledBlankInside", {"kestrune", "my  notes.txt"}, "my  notes.txt"},
        ArgumentsCase{"TwoArgumentsJoined", {"kestrune", "my", "notes.txt"}, "my notes.txt"},
        ArgumentsCase{"TrailingBlank", {"kestrune", "t.txt "}, "t.txt "},
        ArgumentsCase{
            "ProgramPathWithQuoteAndBlank", {"/opt/ke\"y dir/kestrune", "t.txt"}, "t.txt"},
        ArgumentsCase{"QuotesArePartOfAPosixName", {"kestrune", "\"q.txt\""}, "\"q.txt\""}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& param) { return param.param.name; });

struct SpecialTarget {
  const char* name;
  std::function<void()> make;  ///< makes "special" in the current directory
  // The message expected on standard error.
  std::string told;
};

class SpecialTargets : public TargetPathTest,
                       public ::testing::WithParamInterface<SpecialTarget> {};

// A target that is no disk file gets nothing and is told in the words of the
// manual: a FIFO no one reads, a device, a folder.
TEST_P(SpecialTargets, AreToldAndGetNothing) {
  GetParam().make();
  // Each kind ends with EXIT_NOT_APPENDED; only the message tells them apart, since a folder is
  // "not allowed" and the others are "not a disk file".
  EXPECT_EQ(runWithArguments({"kestrune", "special"}), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), GetParam().told);
}

// The device case makes "special" a symbolic link to /dev/null, so the name leads to a character
// device.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialTargets,
    ::testing::Values(SpecialTarget{"Fifo", [] { ASSERT_EQ(::mkfifo("special", 0600), 0); },
                                    "kestrune: special: not a disk file; nothing was appended\n"},
                      SpecialTarget{"Device",
                                    [] { ASSERT_EQ(::symlink("/dev/null", "special"), 0); },
                                    "kestrune: special: not a disk file; nothing was appended\n"},
                      SpecialTarget{"Folder", [] { ASSERT_EQ(::mkdir("special", 0700), 0); },
                                    "kestrune: special: not allowed; nothing was appended\n"}),
    [](const ::testing::TestParamInfo<SpecialTarget>& param) { return param.param.name; });

TEST_F(TargetPathTest, NoArgumentOrOneEmptyArgumentTouchesNoFile) {
  EXPECT_EQ(runWithArguments({"kestrune"}), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), "kestrune: no target file named; nothing was appended\n");
  EXPECT_EQ(run().failures.runError, 0) << "a fresh runtime each run";
  EXPECT_EQ(everythingHere(), before_);

  // A second platform on the same files, so the empty-argument run starts with a fresh console and
  // runtime.
  testing::TestPlatform second(80, 25, &files_);
  testing::typeText(second.console, "\r1\r");
  // One argument that is empty counts as no target named.
  const char* const argv[] = {"kestrune", ""};
  second.services.commandLine = platform::joinArguments(2, argv);
  second.services.commandLineStyle = platform::CommandLineStyle::posix;
  EXPECT_EQ(second.runToExit(), EXIT_NOT_APPENDED);
  EXPECT_EQ(second.process.standardError, "kestrune: no target file named; nothing was appended\n");
  EXPECT_EQ(everythingHere(), before_);
}

TEST_F(TargetPathTest, ALegalPathOfAbout300BytesIsAppendedTo) {
  std::string folder = ".";
  while (folder.size() < 280) folder += "/" + std::string(50, 'f');
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/notes.txt";
  ASSERT_GE(target.size(), 290U);
  // The existing text must be kept, with the block added after it.
  writeFile(target, "Dear all,\r\n");
  EXPECT_EQ(runWithArguments({"kestrune", target.c_str()}), 0);
  EXPECT_EQ(readFile(target), "Dear all,\r\n" + blockOf(SHORT_LINES));
}

TEST_F(TargetPathTest, ANameComponentOf300BytesIsRefusedAndNothingIsCreated) {
  // One component of 300 bytes, unlike the 50-byte ones above.
  const std::string target(300, 'n');
  EXPECT_EQ(runWithArguments({"kestrune", target.c_str()}), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), "kestrune: " + target + ": name too long; nothing was appended\n");
  EXPECT_EQ(everythingHere(), before_);
}

TEST_F(TargetPathTest, AZeroByteInTheTargetIsRefusedAndNothingIsCreated) {
  // The s suffix keeps the zero byte inside the string, and the tail carries it unchanged. The
  // name is not cut at the zero, so no t.txt appears, and the message shows the zero as '?'.
  EXPECT_EQ(runWithTail("t.txt\0.bak"s), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), "kestrune: t.txt?.bak: could not be opened; nothing was appended\n");
  EXPECT_EQ(everythingHere(), before_);
}

TEST_F(TargetPathTest, AZeroByteInASignaturePathReadsNoFile) {
  // The path line holds a zero byte; the block is still appended, without lines.
  writeFile("kest.cfg", "1\r\nZero\r\nshort.sig\0.old\r\n"s);
  EXPECT_EQ(runWithArguments({"kestrune", "t.txt"}), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(),
            "kestrune: short.sig?.old: could not be opened; the block was appended without its "
            "lines\n");
  EXPECT_EQ(readFile("t.txt"), blockOf("")) << "not the lines of short.sig";
}

TEST_F(TargetPathTest, TheTargetAsItsOwnSignatureGivesTheBareBlockAtOnce) {
  writeFile("t.txt", "Old\r\n");
  // The target is matched by the file a name leads to, not by its spelling; both names lead to
  // t.txt.
  for (const char* path : {"t.txt", "./t.txt"}) {
    writeFile("kest.cfg", std::string("1\r\nItself\r\n") + path + "\r\n");
    // A fresh platform per spelling on the shared files, so each run begins anew.
    testing::TestPlatform run(80, 25, &files_);
    testing::typeText(run.console, "\r1\r");
    run.services.commandLine = "t.txt";
    run.services.commandLineStyle = platform::CommandLineStyle::posix;
    EXPECT_EQ(run.runToExit(), EXIT_NOT_APPENDED);
    EXPECT_EQ(run.process.standardError,
              std::string("kestrune: ") + path +
                  ": is the target file itself; the block was appended without its lines\n");
    EXPECT_EQ(run.process.pauses, 0) << path << ": a run never waits for itself";
  }
  // One bare block per run, after the old text.
  EXPECT_EQ(readFile("t.txt"), "Old\r\n" + blockOf("") + blockOf(""));
}

TEST_F(TargetPathTest, ATargetAnotherProgramHoldsForAMomentGetsTheBlock) {
  writeFile("t.txt", "Old\r\n");
  OtherHolder holder("t.txt");
  // The lock ends at the 10th pause, and the run must then get in without another pause.
  releaseAfter(holder, 10);
  EXPECT_EQ(runWithArguments({"kestrune", "t.txt"}), 0);
  EXPECT_EQ(told(), "") << "a hold that ended in time is no failure";
  EXPECT_EQ(readFile("t.txt"), "Old\r\n" + blockOf(SHORT_LINES));
  // Exactly 10 pauses, so the open right after the release succeeded.
  EXPECT_EQ(process().pauses, 10);
}

TEST_F(TargetPathTest, ATargetHeldThroughoutStaysUnchangedAndTheRunEnds) {
  writeFile("t.txt", "Old\r\n");
  OtherHolder holder("t.txt");
  // The hold never ends, so the run gives up and says so.
  EXPECT_EQ(runWithArguments({"kestrune", "t.txt"}), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), "kestrune: t.txt: held by another program; nothing was appended\n");
  EXPECT_EQ(readFile("t.txt"), "Old\r\n");
  // The pauses add up to 2000 ms before the run stops trying.
  EXPECT_EQ(process().slept, std::chrono::milliseconds(2000));
}

TEST_F(TargetPathTest, AListFileHeldForAMomentStillGivesTheFullMenu) {
  OtherHolder holder("kest.cfg");
  releaseAfter(holder, 10);
  // Only a carriage return is typed, so the menu stays up and the run throws when the keys run
  // out; the screen is checked afterwards.
  EXPECT_THROW(runWithArguments({"kestrune", "t.txt"}, "\r"), testing::KeysExhausted);
  EXPECT_EQ(process().pauses, 10);
  // Both entries are listed, so the held list was read in full after the wait.
  EXPECT_EQ(rows(11, 2), testing::picture({
                             "               1            Short",
                             "               2            Long",
                         }));
}

}  // namespace
}  // namespace kestrune
