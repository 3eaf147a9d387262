// What a whole run tells on standard error at its end, and its exit code,
// for each failure the user can act on; the screens stay as they are.
#include "picker/run_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/run_error.h"
#include "platform/native.h"
#include "support/fault_file_system.h"
#include "support/memory_file_system.h"
#include "support/test_keys.h"
#include "support/whole_run.h"

namespace kestrune {
namespace {

using testing::FileCall;

constexpr const char* LIST = "2\r\nWork\r\nwork.sig\r\nShort\r\nshort.sig\r\n";
constexpr const char* WORK_LINES = "Jane Doe\r\nACME Corp\r\n";
constexpr const char* OLD_TARGET = "Dear all,\r\n";
constexpr const char* BLOCK_START = "----\r\n";
constexpr const char* BLOCK_END = " \r\n* Kestrune/Win32 v1.00 Alpha *\r\n";

/// The files every case starts from: the two signature files
/// (short.sig a line longer than a read block) and the target.
class RunReportTest : public ::testing::Test {
 protected:
  RunReportTest() {
    files_.addFile("work.sig", WORK_LINES);
    files_.addFile("short.sig", std::string(300, 's') + "\r\n");
    files_.addFile("target.txt", OLD_TARGET);
  }

  /// Runs the program on `tail` with the keys `typed`, start-up to exit.
  int run(const std::string& tail, const std::string& typed) {
    testing::TestPlatform platform(80, 25, &faults_, "kestrune " + tail);
    testing::typeText(platform.console, typed);
    const int exitCode = platform.runToExit();
    told_ = platform.process.standardError;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x)
        EXPECT_EQ(platform.console.cell(x, y), (platform::CharCell{' ', 0x07}))
            << "the close-down is as without the failure";
    EXPECT_EQ(platform.console.cursor(), (platform::Coord{0, 0}));
    return exitCode;
  }

  platform::MemoryFileSystem files_;
  testing::FaultFileSystem faults_{files_};
  std::string told_;
};

struct ReportCase {
  const char* name;
  const char* list;  ///< the list file's bytes; nullptr for no list file
  std::function<void(platform::MemoryFileSystem&, testing::FaultFileSystem&)> arrange;
  std::string tail;
  std::string typed;
  int exitCode;
  std::string told;
};

class RunReportCases : public RunReportTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(RunReportCases, TellsOneLinePerFailureAndExitsAsTheAppendWent) {
  if (GetParam().list != nullptr) files_.addFile("kest.cfg", GetParam().list);
  GetParam().arrange(files_, faults_);
  EXPECT_EQ(run(GetParam().tail, GetParam().typed), GetParam().exitCode);
  EXPECT_EQ(told_, GetParam().told);
}

const auto NOTHING = [](platform::MemoryFileSystem&, testing::FaultFileSystem&) {};

void forbidList(platform::MemoryFileSystem& files, testing::FaultFileSystem&) {
  files.forbid("kest.cfg");
}

/// The call of kind `call` after the first `skip` of them fails with `osError`.
auto failCallAfter(FileCall call, std::uint32_t osError, int skip) {
  return [=](platform::MemoryFileSystem&, testing::FaultFileSystem& faults) {
    faults.failCall(call, osError, skip);
  };
}

/// The target's open, the run's second, fails with `osError`.
auto failTargetOpen(std::uint32_t osError) {
  return failCallAfter(FileCall::create, osError, 1);
}

// One case at least for every line the report can hold.
const ReportCase REPORT_CASES[] = {
    ReportCase{"CleanRun", LIST, NOTHING, "target.txt", "\r1\r", 0, ""},
    ReportCase{"NothingChosen", LIST, NOTHING, "nowhere/t.txt", "\r\r", 0, ""},
    ReportCase{"ListMissingAndNothingChosen", nullptr, NOTHING, "target.txt", "\r\r", 0,
               "kestrune: kest.cfg: no such file; the menu is empty\n"},
    ReportCase{"ListForbidden", LIST, forbidList, "target.txt", "\r\r", 0,
               "kestrune: kest.cfg: not allowed; the menu is empty\n"},
    ReportCase{"ListHeldByAnotherProgram", LIST,
               [](platform::MemoryFileSystem&, testing::FaultFileSystem& faults) {
                 faults.holdFile(0, true);
               },
               "target.txt", "\r\r", 0,
               "kestrune: kest.cfg: held by another program; the menu is empty\n"},
    ReportCase{"ListUnreadableAfterItsFirstBlock", LIST,
               [](platform::MemoryFileSystem& files, testing::FaultFileSystem& faults) {
                 files.addFile("kest.cfg", "1\r\n" + std::string(200, 'd') + "\r\nwork.sig\r\n");
                 faults.failCall(FileCall::read, 23, 1);
               },
               "target.txt", "\r\r", 0,
               "kestrune: kest.cfg: could not be read whole; the menu may be incomplete\n"},
    ReportCase{"NoEntryChosenFromAnEmptyMenu", nullptr, NOTHING, "target.txt", "\r1\r", 1,
               "kestrune: kest.cfg: no such file; the menu is empty\n"
               "kestrune: the menu has no entry 1; nothing was appended\n"},
    ReportCase{"TargetInAMissingFolder", LIST, NOTHING, "nowhere/t.txt", "\r1\r", 1,
               "kestrune: nowhere/t.txt: no such folder; nothing was appended\n"},
    ReportCase{"TargetReadOnly", LIST,
               [](platform::MemoryFileSystem& files, testing::FaultFileSystem&) {
                 files.setReadOnly("target.txt", true);
               },
               "target.txt", "\r1\r", 1,
               "kestrune: target.txt: not allowed; nothing was appended\n"},
    ReportCase{"TargetHeldByAnotherProgram", LIST,
               [](platform::MemoryFileSystem&, testing::FaultFileSystem& faults) {
                 faults.holdFile(1, true);
               },
               "target.txt", "\r1\r", 1,
               "kestrune: target.txt: held by another program; nothing was appended\n"},
    ReportCase{"TargetNotADiskFile", LIST,
               [](platform::MemoryFileSystem& files, testing::FaultFileSystem&) {
                 files.addDevice("printer");
               },
               "printer", "\r1\r", 1, "kestrune: printer: not a disk file; nothing was appended\n"},
    ReportCase{"TargetWithAWildcard", LIST, NOTHING, "t*.txt", "\r1\r", 1,
               "kestrune: t*.txt: not a valid file name; nothing was appended\n"},
    ReportCase{"TargetOnADiskNotReady", LIST, failTargetOpen(platform::os_error::NOT_READY),
               "target.txt", "\r1\r", 1,
               "kestrune: target.txt: disk not ready; nothing was appended\n"},
    ReportCase{"TargetOnAFailingDisk", LIST, failTargetOpen(platform::os_error::CRC), "target.txt",
               "\r1\r", 1, "kestrune: target.txt: disk error; nothing was appended\n"},
    ReportCase{"TargetOnADiskFullAtTheOpen", LIST, failTargetOpen(platform::os_error::DISK_FULL),
               "target.txt", "\r1\r", 1, "kestrune: target.txt: disk full; nothing was appended\n"},
    ReportCase{"DiskFull", LIST,
               [](platform::MemoryFileSystem& files, testing::FaultFileSystem&) {
                 files.setFreeSpace(10);
               },
               "target.txt", "\r1\r", 1,
               "kestrune: target.txt: disk full; the block is incomplete\n"},
    ReportCase{"AWriteFails", LIST, failCallAfter(FileCall::write, 29, 3), "target.txt", "\r1\r", 1,
               "kestrune: target.txt: could not be written; the block is incomplete\n"},
    ReportCase{"SignatureMissing", "1\r\nGone\r\ngone.sig\r\n", NOTHING, "target.txt", "\r1\r", 1,
               "kestrune: gone.sig: no such file; the block was appended without its lines\n"},
    ReportCase{"SignatureForbidden", LIST,
               [](platform::MemoryFileSystem& files, testing::FaultFileSystem&) {
                 files.forbid("work.sig");
               },
               "target.txt", "\r1\r", 1,
               "kestrune: work.sig: not allowed; the block was appended without its lines\n"},
    ReportCase{"EntryWithoutAPath", "2\r\nWork\r\nwork.sig\r\nNone\r\n", NOTHING, "target.txt",
               "\r2\r", 1,
               "kestrune: entry 2 names no signature file; the block was appended without "
               "its lines\n"},
    ReportCase{"SignatureIsTheTarget", "1\r\nItself\r\nTARGET.TXT\r\n", NOTHING, "target.txt",
               "\r1\r", 1,
               "kestrune: TARGET.TXT: is the target file itself; the block was appended "
               "without its lines\n"},
    ReportCase{"TargetAndSignatureBothFail", "1\r\nGone\r\ngone.sig\r\n", NOTHING, "nowhere/t.txt",
               "\r1\r", 1,
               "kestrune: nowhere/t.txt: no such folder; nothing was appended\n"
               "kestrune: gone.sig: no such file\n"},
    ReportCase{"ControlBytesInANameShowAsQuestionMarks", "1\r\nOdd\r\nodd\x1B[2J\n.sig\r\n",
               NOTHING, "target.txt", "\r1\r", 1,
               "kestrune: odd?[2J?.sig: not a valid file name; the block was appended "
               "without its lines\n"},
    ReportCase{"NoTargetNamed", LIST, NOTHING, "", "\r1\r", 1,
               "kestrune: no target file named; nothing was appended\n"},
    ReportCase{"EntryWithoutAPathAndNoTarget", "1\r\nNone\r\n", NOTHING, "nowhere/t.txt", "\r1\r",
               1,
               "kestrune: nowhere/t.txt: no such folder; nothing was appended\n"
               "kestrune: entry 1 names no signature file\n"},
    // The reads: the list's one block, the target's last bytes (for its
    // line end), then the signature's first block, its second, and the one
    // that finds its end. The signature's second fails, in the middle of the
    // 300-byte line.
    ReportCase{"ASignatureLineCannotBeRead", LIST, failCallAfter(FileCall::read, 30, 3),
               "target.txt", "\r2\r", 1,
               "kestrune: short.sig: could not be read whole; the block is incomplete\n"},
    // work.sig is read in one block; the read that looks for more after
    // its last byte fails, or the seek before it (after the target's three:
    // to its end, back to its last bytes, to its end again): every line is
    // in the block, but the program cannot know.
    ReportCase{"TheReadAfterTheLastByteFails", LIST, failCallAfter(FileCall::read, 30, 3),
               "target.txt", "\r1\r", 1,
               "kestrune: work.sig: could not be read to its end; the block may be "
               "incomplete\n"},
    ReportCase{"TheSeekAfterTheLastByteFails", LIST, failCallAfter(FileCall::seek, 25, 5),
               "target.txt", "\r1\r", 1,
               "kestrune: work.sig: could not be read to its end; the block may be "
               "incomplete\n"},
    // The closes: the list's, the signature's, the target's.
    ReportCase{"TheTargetCannotBeClosed", LIST, failCallAfter(FileCall::close, 31, 2), "target.txt",
               "\r1\r", 1,
               "kestrune: target.txt: could not be closed; the block may be incomplete\n"},
};

INSTANTIATE_TEST_SUITE_P(Failures, RunReportCases, ::testing::ValuesIn(REPORT_CASES),
                         [](const ::testing::TestParamInfo<ReportCase>& param) {
                           return param.param.name;
                         });

// A failure told with "may be incomplete" is one after which every line of
// the block was handed on: the target holds the whole block.
TEST_F(RunReportTest, AFailureAfterTheLastByteKeepsTheWholeBlock) {
  files_.addFile("kest.cfg", LIST);
  faults_.failCall(FileCall::read, 30, 3);
  EXPECT_EQ(run("target.txt", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(files_.contents("target.txt"),
            std::string(OLD_TARGET) + BLOCK_START + WORK_LINES + BLOCK_END);
}

// ------------------------------------------------ the lines the manual lists

void removeAll(std::string& text, std::string_view markup, std::string_view by = "") {
  for (std::size_t at = 0; (at = text.find(markup, at)) != std::string::npos; at += by.size())
    text.replace(at, markup.size(), by);
}

/// The manual's DIAGNOSTICS section as it reads, fonts and escapes removed.
std::vector<std::string> manualDiagnostics() {
  std::ifstream manual(KESTRUNE_MANUAL);
  EXPECT_TRUE(manual.is_open()) << KESTRUNE_MANUAL;
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(manual, line);) {
    if (line.starts_with(".SH")) inside = line == ".SH DIAGNOSTICS";
    if (!inside) continue;
    for (const std::string_view font : {"\\fI", "\\fB", "\\fR", "\\fP"}) removeAll(line, font);
    removeAll(line, "\\-", "-");
    lines.push_back(line);
  }
  return lines;
}

/// Every line the report can hold, as the manual lists them, with FILE,
/// SIGNATURE, NUMBER and PROBLEM for what differs from run to run.
std::vector<std::string> listedLines() {
  std::vector<std::string> listed;
  for (const std::string& line : manualDiagnostics())
    if (line.starts_with("kestrune: ")) listed.push_back(line);
  return listed;
}

/// Every failure to open a file, in the report's words.
std::set<std::string> everyOpenFailure() {
  using namespace platform::os_error;
  std::set<std::string> words;
  for (int code = 0; code <= 0xFF; ++code)
    for (const std::uint32_t osError : {SUCCESS, SHARING_VIOLATION, LOCK_VIOLATION, WRITE_PROTECT,
                                        FILENAME_EXCED_RANGE, INVALID_NAME, GEN_FAILURE})
      words.insert(std::string(openFailureWords({static_cast<RunError>(code), osError})));
  return words;
}

std::string escapedForRegex(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

/// A listed line as a pattern a told line matches.
std::regex patternOf(const std::string& listed) {
  std::string problems;
  for (const std::string& words : everyOpenFailure())
    problems += (problems.empty() ? "" : "|") + escapedForRegex(words);
  std::string pattern = escapedForRegex(listed);
  pattern = std::regex_replace(pattern, std::regex("FILE|SIGNATURE"), "[^:]+");
  pattern = std::regex_replace(pattern, std::regex("NUMBER"), "[0-9]+");
  pattern = std::regex_replace(pattern, std::regex("PROBLEM"), "(" + problems + ")");
  return std::regex(pattern);
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t end = 0; (end = text.find('\n')) != std::string_view::npos;) {
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The manual lists every line a run can tell and no other: each line of the
// cases above matches a listed one, and each listed one is matched by a case.
TEST(ToldLines, AreTheOnesTheManualLists) {
  const std::vector<std::string> listed = listedLines();
  ASSERT_FALSE(listed.empty());
  std::vector<std::string> told = linesOf(platform::NO_CONSOLE_MESSAGE);
  for (const ReportCase& reportCase : REPORT_CASES)
    for (const std::string& line : linesOf(reportCase.told)) told.push_back(line);
  std::set<std::string> matched;
  for (const std::string& line : told) {
    bool found = false;
    for (const std::string& form : listed)
      if (std::regex_match(line, patternOf(form))) {
        matched.insert(form);
        found = true;
      }
    EXPECT_TRUE(found) << "not in the manual: " << line;
  }
  for (const std::string& form : listed)
    EXPECT_EQ(matched.count(form), 1U) << "listed, but no case tells it: " << form;
}

// Each failure to open a file that a line can name is explained in the
// manual, in the same words.
TEST(ToldLines, EveryOpenFailureIsExplainedInTheManual) {
  std::string manual;
  for (const std::string& line : manualDiagnostics()) manual += line + "\n";
  for (const std::string& words : everyOpenFailure())
    EXPECT_TRUE(manual.find(".B " + words + "\n") != std::string::npos ||
                manual.find("\"" + words + "\"") != std::string::npos)
        << "not explained in the manual: " << words;
}

TEST_F(RunReportTest, AFullDiskKeepsTheLinesWrittenBeforeIt) {
  files_.addFile("kest.cfg", LIST);
  files_.setFreeSpace(10);
  EXPECT_EQ(run("target.txt", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(files_.contents("target.txt"), std::string(OLD_TARGET) + BLOCK_START + "Jane");
}

TEST_F(RunReportTest, AMissingSignatureStillAppendsTheBareBlock) {
  files_.addFile("kest.cfg", "1\r\nGone\r\ngone.sig\r\n");
  EXPECT_EQ(run("target.txt", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(files_.contents("target.txt"), std::string(OLD_TARGET) + BLOCK_START + BLOCK_END);
}

TEST_F(RunReportTest, ASignatureThatFailsWhileCopiedLeavesTheBlockIncomplete) {
  files_.addFile("kest.cfg", LIST);
  ASSERT_EQ(run("target.txt", "\r2\r"), 0);
  const int reads = faults_.calls(FileCall::read);
  files_.addFile("target.txt", OLD_TARGET);
  // The signature's reads are the last three: its first block, its
  // second, and the one that finds its end. The second fails.
  faults_.failCall(FileCall::read, 23, reads - 2);
  EXPECT_EQ(run("target.txt", "\r2\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(told_, "kestrune: short.sig: could not be read whole; the block is incomplete\n");
}

}  // namespace
}  // namespace kestrune
