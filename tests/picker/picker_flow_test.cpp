/*
 * Runs the whole picker, start-up to exit, on the fixture's in-memory console and file system. The
 * run shows the opening screen, waits for Enter, shows the menu, reads the reply and appends the
 * chosen signature block to the target on the command line. Tests needing another run build a
 * fresh TestPlatform on the same files_, so files carry over while the console and keys start
 * empty. A run that finds no key throws KeysExhausted, leaving the screen for inspection, and a
 * fatal end surfaces as ProcessExited.
 */
#include "picker/picker_flow.h"

#include <string>
#include <vector>

#include "picker/picker_fixture.h"

namespace kestrune {
namespace {

using platform::CharCell;
using platform::Coord;
using platform::InputEventType;
using testing::keyDown;
using testing::KeysExhausted;
using testing::keyUp;
using testing::otherEvent;
using testing::ProcessExited;

// Same list layout as the native test: a count, then a description and a path for each entry.
constexpr const char* TWO_ENTRIES = "2\r\nShort\r\nshort.sig\r\nLong\r\nlong.sig\r\n";

class PickerFlowTest : public testing::PickerTest {
 protected:
  /// Runs until the program looks for a key that is not there.
  void runUntilKeysRunOut(const std::string& typed = "") {
    // The throw leaves the screen at whatever wait came after the last typed key.
    EXPECT_THROW(runWith("target.txt", typed), KeysExhausted);
  }

  // ASSERT_EQ stops at the first differing cell instead of reporting all of them.
  void expectWholeScreen(CharCell expected) {
    for (int y = 0; y < console().height(); ++y)
      for (int x = 0; x < console().width(); ++x)
        ASSERT_EQ(console().cell(x, y), expected) << "cell " << x << "," << y;
  }
};

TEST_F(PickerFlowTest, OpeningScreenCellByCell) {
  // With no keys at all, the run stops at the Enter wait of the opening screen.
  runUntilKeysRunOut();
  EXPECT_EQ(row(0), "");
  expectBannerFrom(1);
  std::vector<std::string> below = {
      "",
      "              Version 1.00 for Windows (32-bit)",
      "",
      "       Programming & Design by the Kestrune developers",
      "             Support:  https://kestrune.example/",
      "",
      "",
      ".: prEss EntEr tO cOntInUE :.",
  };
  // resize pads the picture with empty rows, so rows 15 to 24 must be blank as well.
  below.resize(25 - 7);  // blank to the bottom
  EXPECT_EQ(rows(7, 25 - 7), testing::picture(below));
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(console().cell(x, y).attributes, 0x1F);
  // The cursor sits right after the 29-character continue prompt on row 14.
  EXPECT_EQ(console().cursor(), (Coord{29, 14}));
}

TEST_F(PickerFlowTest, BannerRowsHaveTheirLengthsAndOnlyBlockLetterCharacters) {
  const std::size_t lengths[] = {60, 60, 61, 61, 61, 60};
  for (std::size_t i = 0; i < BANNER_ROWS.size(); ++i) {
    EXPECT_EQ(BANNER_ROWS[i].size(), lengths[i]);
    // Any character outside this set fails the check.
    EXPECT_EQ(BANNER_ROWS[i].find_first_not_of(" _\\/|()<>."), std::string_view::npos);
  }
}

TEST_F(PickerFlowTest, TwoEntriesAndReplyTwoAppendTheSecondSignature) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("short.sig", "S\r\n");
  writeFile("long.sig", "Line one\r\nLine two\r\n");
  writeFile("target.txt", "Dear all,\r\n");
  // The first "\r" leaves the opening screen, and "2\r" is the menu reply.
  EXPECT_EQ(runWith("target.txt", "\r2\r"), 0);
  EXPECT_EQ(told(), "") << "a clean run tells nothing";
  EXPECT_EQ(readFile("target.txt"), "Dear all,\r\n" + testing::blockOf("Line one\r\nLine two\r\n"));
  // After exit the screen is cleared to blanks with attribute 0x07, the cursor is home, and no
  // channel is left open.
  expectWholeScreen({' ', 0x07});
  EXPECT_EQ(console().cursor(), (Coord{0, 0}));
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

TEST_F(PickerFlowTest, KeysOtherThanEnterChangeNothingAtTheContinuePrompt) {
  runUntilKeysRunOut();
  std::vector<std::string> openingScreen;
  for (int y = 0; y < 25; ++y) openingScreen.push_back(console().rowText(y));

  // A second run on the same files feeds records that must all be ignored at the continue prompt.
  // Every record is consumed, yet the screen and cursor still match the first run and the queue
  // ends empty.
  testing::TestPlatform other(80, 25, &files_);
  for (const platform::InputRecord& record :
       {keyDown('a', 0x1E), keyUp('a', 0x1E), keyDown(27, 0x01), keyDown(0, 0x3B),
        keyDown(3, 0x2E, platform::KEY_STATE_LEFT_CTRL), keyDown(0, 0x2A), keyUp(0, 0x2A),
        otherEvent(InputEventType::mouse), otherEvent(InputEventType::focus), keyDown(0, 0x1C),
        keyDown(8, 0x0E)})
    other.console.pushInput(record);
  other.services.commandLine = "kestrune target.txt";
  EXPECT_THROW(runProgram(other.services), KeysExhausted);
  for (int y = 0; y < 25; ++y)
    EXPECT_EQ(other.console.rowText(y), openingScreen[static_cast<std::size_t>(y)]) << y;
  EXPECT_EQ(other.console.cursor(), (Coord{29, 14}));
  EXPECT_EQ(other.console.queuedInputCount(), 0U);
}

// Both waits sleep while the queue is empty and only then: keys typed ahead
// are taken without a sleep, and no wait ever pauses on a clock.
TEST_F(PickerFlowTest, WaitsSleepOnlyWhileNoKeyIsQueued) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("long.sig", "L\r\n");
  // Any sleep on a clock fails the test; waiting for input is seen only through onInputIdle.
  test_.process.onSleep = [](std::chrono::milliseconds) { FAIL() << "a wait paused on a clock"; };
  int idle = 0;
  // Called when the console finds its queue empty; keys are typed on chosen idle calls to wake the
  // waiting read.
  console().onInputIdle([&] {
    ++idle;
    if (idle == 2) testing::typeText(console(), "x");  // the Enter wait wakes, takes it, sleeps on
    if (idle == 4) testing::typeText(console(), "\r2");
    if (idle == 6) testing::typeText(console(), "\r");
  });
  // target.txt does not exist yet, and the append creates it holding just the block.
  EXPECT_EQ(runWith("target.txt", ""), 0);
  EXPECT_EQ(readFile("target.txt"), testing::blockOf("L\r\n"));
  EXPECT_EQ(console().idleWaits(), 3U) << "one sleep per empty queue";

  testing::TestPlatform typedAhead(80, 25, &files_);
  // All three keys are queued before the run starts.
  testing::typeText(typedAhead.console, "\r2\r");
  typedAhead.services.commandLine = "kestrune target.txt";
  EXPECT_EQ(runProgram(typedAhead.services), 0);
  EXPECT_EQ(typedAhead.console.idleWaits(), 0U) << "every key was already queued";
}

TEST_F(PickerFlowTest, TwoEntersTypedAheadGiveAnEmptyReplyAndAbort) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("short.sig", "S\r\n");
  // The second Enter is an empty reply, which aborts with exit code 0 and creates no target.
  EXPECT_EQ(runWith("target.txt", "\r\r"), 0);
  EXPECT_FALSE(fileExists("target.txt"));
  expectWholeScreen({' ', 0x07});
}

TEST_F(PickerFlowTest, WithoutAListFileTheMenuIsEmptyAndEnterAborts) {
  // With no kest.cfg the menu has no entry rows, and the run stops at the reply wait.
  runUntilKeysRunOut("\r");
  EXPECT_EQ(rows(7, 6), testing::picture({
                            "Select a signature file:",
                            "",
                            "               #            Description",
                            "              ---           ------------------------------",
                            "",
                            "Selection (Enter = Abort):",
                        }));
  // The prompt is on row 12 with the cursor one blank after it.
  EXPECT_EQ(console().cursor(), (Coord{27, 12}));

  testing::TestPlatform again(80, 25, &files_);
  testing::typeText(again.console, "\r\r");
  again.services.commandLine = "kestrune target.txt";
  EXPECT_EQ(runProgram(again.services), 0);
  EXPECT_FALSE(fileExists("target.txt"));
}

TEST_F(PickerFlowTest, ANumberThatNamesNoEntryAppendsNothingAndSaysSo) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("short.sig", "S\r\n");
  // Out-of-range selections exit 1 and say so, with 32768 reported as -32768 after wrapping. 0.4
  // rounds to 0, the abort selection, and exits 0 silently.
  const struct {
    const char* reply;
    int exitCode;
    const char* told;
  } cases[] = {
      {"3", 1, "kestrune: the menu has no entry 3; nothing was appended\n"},
      {"-1", 1, "kestrune: the menu has no entry -1; nothing was appended\n"},
      {"32768", 1, "kestrune: the menu has no entry -32768; nothing was appended\n"},
      {"0.4", 0, ""},
  };
  for (const auto& each : cases) {
    testing::TestPlatform run(80, 25, &files_);
    testing::typeText(run.console, std::string("\r") + each.reply + "\r");
    run.services.commandLine = "kestrune target.txt";
    EXPECT_EQ(run.runToExit(), each.exitCode) << each.reply;
    EXPECT_EQ(run.process.standardError, each.told) << each.reply;
    EXPECT_FALSE(fileExists("target.txt")) << each.reply;
  }
}

TEST_F(PickerFlowTest, BackspaceCorrectsTheReply) {
  writeFile("kest.cfg", "3\r\nA\r\na.sig\r\nB\r\nb.sig\r\nC\r\nc.sig\r\n");
  writeFile("c.sig", "third\r\n");
  // The backspace removes the 1 before 3 is typed, so the reply is 3.
  EXPECT_EQ(runWith("target.txt", "\r1\b3\r"), 0);
  EXPECT_EQ(readFile("target.txt"), testing::blockOf("third\r\n"));
}

TEST_F(PickerFlowTest, RunningTwiceAppendsTwoBlocks) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("short.sig", "S\r\n");
  EXPECT_EQ(runWith("target.txt", "\r1\r"), 0);
  // The second run on the same files_ appends after the first block instead of replacing the file.
  testing::TestPlatform second(80, 25, &files_);
  testing::typeText(second.console, "\r1\r");
  second.services.commandLine = "kestrune target.txt";
  EXPECT_EQ(runProgram(second.services), 0);
  EXPECT_EQ(readFile("target.txt"), testing::blockOf("S\r\n") + testing::blockOf("S\r\n"));
}

TEST_F(PickerFlowTest, ATargetHeldByAnotherOpenerStaysUnchanged) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("short.sig", "S\r\n");
  writeFile("target.txt", "mine\r\n");
  // Held open through files_ itself for the whole run, so the run's own open of the target fails
  // and nothing is written.
  const platform::FileHandle holder = files_.createFile("target.txt", platform::READ_ACCESS, 0,
                                                        false, platform::OPEN_ONLY_EXISTING, 0);
  ASSERT_NE(holder, platform::INVALID_FILE_HANDLE);
  EXPECT_EQ(runWith("target.txt", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), "kestrune: target.txt: held by another program; nothing was appended\n");
  files_.closeHandle(holder);
  EXPECT_EQ(readFile("target.txt"), "mine\r\n");
}

TEST_F(PickerFlowTest, AnEmptyCommandTailTouchesNoFile) {
  writeFile("kest.cfg", TWO_ENTRIES);
  writeFile("short.sig", "S\r\n");
  // An empty tail names no target; afterwards files_ holds only kest.cfg and short.sig.
  EXPECT_EQ(runWith("", "\r1\r"), EXIT_NOT_APPENDED);
  EXPECT_EQ(told(), "kestrune: no target file named; nothing was appended\n");
  EXPECT_EQ(files_.entryCount(), 2U);
  EXPECT_EQ(readFile("short.sig"), "S\r\n");
}

TEST_F(PickerFlowTest, AFatalFailureEndsWith255AndSkipsTheCloseDown) {
  // Every createFile fails with error 9, so the first file open of the run fails and the run ends
  // fatally.
  struct FatalOpen final : platform::FileSystem {
    platform::FileHandle createFile(const char*, std::uint32_t, std::uint32_t, bool, std::uint32_t,
                                    std::uint32_t) override {
      lastError = 9;  // the OS reports a broken memory block
      return platform::INVALID_FILE_HANDLE;
    }
    std::uint32_t getFileType(platform::FileHandle) override { return 0; }
    std::uint64_t setFilePointer(platform::FileHandle, std::int64_t, std::uint32_t) override {
      return 0;
    }
    std::uint32_t readFile(platform::FileHandle, void*, std::uint32_t) override { return 0; }
    std::uint32_t writeFile(platform::FileHandle, const void*, std::uint32_t) override { return 0; }
    bool closeHandle(platform::FileHandle) override { return true; }
    bool isSameFile(platform::FileHandle, const char*) override { return false; }
    std::uint32_t setErrorMode(std::uint32_t) override { return 0; }
    void setLastError(std::uint32_t code) override { lastError = code; }
    std::uint32_t getLastError() override { return lastError; }
    std::uint32_t lastError = 0;
  } fatalFiles;
  testing::TestPlatform run(80, 25, &fatalFiles);
  testing::typeText(run.console, "\r\r");
  // The fatal end arrives as ProcessExited; if runProgram returns instead, the next line fails the
  // test.
  try {
    runProgram(run.services);
    FAIL() << "the run went on after a fatal failure";
  } catch (const ProcessExited& exited) {
    EXPECT_EQ(exited.exitCode, 255);
  }
  // The opening screen is still drawn and the typed keys are still queued, so the failure came
  // before the first Enter wait. No close-down ran to clear the screen.
  EXPECT_EQ(run.console.trimmedRowText(8), "              Version 1.00 for Windows (32-bit)");
  EXPECT_EQ(run.console.cell(0, 0).attributes, 0x1F);
  EXPECT_EQ(run.console.queuedInputCount(), 4U);
  EXPECT_EQ(run.process.standardError, "") << "a fatal end tells nothing";
}

}  // namespace
}  // namespace kestrune
