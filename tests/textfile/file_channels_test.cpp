/*
 * Tests the text-file channel layer against the TextFileTest fixture: the OS-error-to-run-error
 * table, the callOs wrapper, and opening and closing numbered channels. The fixture supplies an
 * in-memory file system (memory), a counting decorator in front of it that can fail chosen calls
 * (files) and a scratch folder (dir). Each test drives the channel functions, then checks the run
 * error left in channels.failures, what findChannel finds, how many OS handles are open and what
 * the files hold. A refused open must leave no channel, no handle and no new file behind.
 */
#include "textfile/file_channels.h"

#include <optional>
#include <string>
#include <vector>

#include "frame/run_error.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

// ---------------------------------------------------------------- mapOsError

// The Win32 error codes by their names, as the OS documents them.
namespace win32_error = platform::os_error;

// Table-driven: every OS code listed in a group must map to that group's run error, and a mismatch
// reports the group's meaning and the OS code.
TEST(MapOsError, EachRunErrorCoversItsOsErrors) {
  using namespace win32_error;
  struct Group {
    const char* meaning;
    RunError runError;
    std::vector<std::uint32_t> osErrors;
  };
  const Group groups[] = {
      {"bad argument", run_error::BAD_ARGUMENT, {INVALID_PARAMETER}},
      {"out of memory", 7, {NOT_ENOUGH_MEMORY, OUTOFMEMORY}},
      {"internal failure",
       51,
       {INVALID_HANDLE, BAD_FORMAT, INVALID_ACCESS, INVALID_DATA, BAD_COMMAND, BAD_LENGTH}},
      {"file not found", run_error::FILE_NOT_FOUND, {FILE_NOT_FOUND, NO_MORE_FILES}},
      {"disk full", run_error::DISK_FULL, {HANDLE_DISK_FULL, DISK_FULL}},
      {"input past end", run_error::INPUT_PAST_END, {HANDLE_EOF}},
      {"too many files", 67, {TOO_MANY_OPEN_FILES}},
      {"device unavailable", 68, {INVALID_DRIVE, BAD_UNIT}},
      {"permission denied",
       70,
       {ACCESS_DENIED, WRITE_PROTECT, SHARING_VIOLATION, LOCK_VIOLATION, SHARING_BUFFER_EXCEEDED}},
      {"disk not ready", 71, {NOT_READY}},
      {"disk-media error",
       72,
       {CRC, SEEK, NOT_DOS_DISK, SECTOR_NOT_FOUND, OUT_OF_PAPER, WRITE_FAULT, READ_FAULT,
        GEN_FAILURE, WRONG_DISK, 35}},
      {"rename across disks", 74, {NOT_SAME_DEVICE}},
      {"path or file access",
       run_error::OTHER_OS_FAILURE,
       {0, INVALID_FUNCTION, CURRENT_DIRECTORY, 37, 40, 86, 88, 111, 113, INVALID_NAME,
        ALREADY_EXISTS, FILENAME_EXCED_RANGE, 0xFFFFFFFF}},
      {"path not found", 76, {PATH_NOT_FOUND}},
      {"fatal", 241, {ARENA_TRASHED, INVALID_BLOCK, BAD_ENVIRONMENT}},
  };
  for (const Group& group : groups)
    for (const std::uint32_t osError : group.osErrors)
      EXPECT_EQ(mapOsError(osError), group.runError) << group.meaning << ", OS error " << osError;
}

// -------------------------------------------------------------------- callOs

class CallOsTest : public TextFileTest {};

// Puts a known error mode in place and clears the counts, so errorModes() holds only what callOs
// sets: the mode for the call first, then the saved mode put back.
TEST_F(CallOsTest, TurnsErrorBoxesOffAroundTheCallAndRestoresTheMode) {
  files.setErrorMode(0x0004);
  files.resetCounts();
  const auto result = callOs(channels, [](platform::FileSystem& fs) { return fs.getLastError(); });
  EXPECT_EQ(result.value, 0U) << "the last error is cleared before the call";
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(files.errorModes(), (std::vector<std::uint32_t>{0x8001, 0x0004}));
}

// The callback sets a last error yet returns normally. callOs still marks the result as failed,
// keeps the returned 7, and passes the OS code through mapOsError, giving 70.
TEST_F(CallOsTest, ALastErrorAfterTheCallIsAFailureWhateverTheCallReturned) {
  const auto result = callOs(channels, [](platform::FileSystem& fs) {
    fs.setLastError(32);
    return 7;
  });
  EXPECT_EQ(result.value, 7);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.osError, 32U);
  EXPECT_EQ(result.code, 70);
}

// ------------------------------------------------------------- openChannel

class OpenChannelTest : public TextFileTest {
 protected:
  /// Opens and expects a failure with `code` that leaves the number free and
  /// no descriptor behind.
  void expectOpenFails(const std::string& name, std::int16_t number, std::uint16_t mode,
                       RunError code, std::uint32_t recordLength = 128) {
    // The handle count is taken before the open so the check afterwards shows that a failed open
    // closed any handle it got.
    const std::size_t before = memory.openHandleCount();
    EXPECT_EQ(failureOf(channels.failures,
                        [&] { openChannel(channels, name, number, mode, recordLength); }),
              code)
        << name;
    EXPECT_EQ(findChannel(channels, number), nullptr) << name;
    EXPECT_EQ(memory.openHandleCount(), before) << name;
  }
};

TEST_F(OpenChannelTest, AnInputChannelGivesTheWholeFileFromItsFirstByte) {
  // Within the first block, exactly one block, and across the refill after it.
  for (const std::size_t size : {0U, 10U, 128U, 200U}) {
    std::string bytes;
    // The bytes run through the alphabet, so a refill that skips or repeats bytes makes the line
    // come back different.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    openInput(bytes, 1);
    const RunError code = failureOf(channels.failures, [&] {
      EXPECT_EQ(atEndOfFile(channels, 1), size == 0) << size;
      EXPECT_EQ(readLine(channels, 1), bytes) << size;
      EXPECT_TRUE(atEndOfFile(channels, 1)) << size;
      closeChannel(channels, 1);
    });
    // An empty file is at its end from the start, so only the size-0 case records a failure:
    // reading a line from it goes past the end.
    EXPECT_EQ(code, size == 0 ? run_error::INPUT_PAST_END : 0) << size;
  }
}

// The 1000 old bytes must survive, the read must fail as a wrong-mode use, and the written line
// must land after them with a CR LF.
TEST_F(OpenChannelTest, AnAppendChannelWritesBehindTheOldBytesAndCannotBeRead) {
  openAppend(std::string(1000, 'x'));
  EXPECT_EQ(failureOf(channels.failures, [&] { EXPECT_EQ(readLine(channels, 1), ""); }),
            run_error::BAD_FILE_MODE)
      << "an append channel is for writing only";
  EXPECT_EQ(failureOf(channels.failures,
                      [&] {
                        writeLine(channels, 1, "end");
                        closeChannel(channels, 1);
                      }),
            0);
  EXPECT_EQ(dir.read("out.txt"), std::string(1000, 'x') + "end\r\n");
}

// An append open of a missing file creates it with no bytes, and a later write starts at offset 0.
TEST_F(OpenChannelTest, AppendingToAMissingFileCreatesItEmpty) {
  openChannel(channels, dir.file("new.txt"), 1, MODE_APPEND, 128);
  EXPECT_EQ(channels.failures.runError, 0);
  closeChannel(channels, 1);
  EXPECT_TRUE(dir.exists("new.txt"));
  EXPECT_EQ(dir.read("new.txt"), "");

  openChannel(channels, dir.file("first.txt"), 1, MODE_APPEND, 128);
  writeLine(channels, 1, "first");
  closeChannel(channels, 1);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir.read("first.txt"), "first\r\n") << "the first line lands at the start";
}

// Each case keeps its own expectation: a missing file gives 53, while a missing folder, or a path
// that runs through a plain file, gives 76 in either mode. A folder, a read-only file opened for
// append and a forbidden file all give 70. The missing folder is never created along the way.
TEST_F(OpenChannelTest, RefusesWhatTheOsRefusesWithTheMappedCode) {
  dir.write("plain.txt", "data");
  dir.makeDirectory("sub");
  expectOpenFails(dir.file("missing.txt"), 1, MODE_INPUT, 53);
  expectOpenFails(dir.file("nodir/missing.txt"), 1, MODE_INPUT, 76);
  expectOpenFails(dir.file("nodir/new.txt"), 1, MODE_APPEND, 76);
  expectOpenFails(dir.file("plain.txt/x"), 1, MODE_APPEND, 76);
  expectOpenFails(dir.file("sub"), 1, MODE_INPUT, 70);
  expectOpenFails(dir.file("sub"), 1, MODE_APPEND, 70);
  dir.write("fixed.txt", "f");
  memory.setReadOnly(dir.file("fixed.txt"), true);
  expectOpenFails(dir.file("fixed.txt"), 1, MODE_APPEND, 70);
  memory.forbid(dir.file("plain.txt"));
  expectOpenFails(dir.file("plain.txt"), 1, MODE_INPUT, 70);
  EXPECT_FALSE(dir.exists("nodir"));
}

// The other handle shares nothing, so both modes are refused with 70. The write to the refused
// number must not reach the file, and once the handle is closed the same append open succeeds.
TEST_F(OpenChannelTest, AFileHeldElsewhereIsRefusedAndLeftUnchanged) {
  const std::string target = dir.write("target.txt", "precious\r\n");
  // Another program holds the file open exclusively.
  const platform::FileHandle other = memory.createFile(target.c_str(), platform::READ_ACCESS, 0,
                                                       false, platform::OPEN_ONLY_EXISTING, 0);
  ASSERT_NE(other, platform::INVALID_FILE_HANDLE);

  expectOpenFails(target, 1, MODE_APPEND, 70);
  expectOpenFails(target, 2, MODE_INPUT, 70);
  writeLine(channels, 1, "never");
  memory.closeHandle(other);

  EXPECT_EQ(dir.read("target.txt"), "precious\r\n");
  openChannel(channels, target, 1, MODE_APPEND, 128);
  EXPECT_NE(findChannel(channels, 1), nullptr) << "the file opens once the lock is gone";
  closeChannel(channels, 1);
}

// Readers share with readers only: a second reader gets in, but an append open is refused while
// any reader holds the file, whether the reader is a channel or another program's handle. In the
// other direction, an append holder keeps a reader out.
TEST_F(OpenChannelTest, ReadersShareAFileAndAWriterIsKeptOutWhileTheyHoldIt) {
  const std::string name = dir.write("one.txt", "abc\r\n");
  openChannel(channels, name, 1, MODE_INPUT, 128);
  EXPECT_EQ(failureOf(channels.failures, [&] { openChannel(channels, name, 2, MODE_INPUT, 128); }),
            0)
      << "a second reader gets in beside the first";
  EXPECT_EQ(readLine(channels, 2), "abc");
  EXPECT_EQ(readLine(channels, 1), "abc") << "each reader has its own position";
  closeChannel(channels, 2);
  expectOpenFails(name, 2, MODE_APPEND, 70);

  // Another program's reader, sharing as the file layer does, gets in too.
  const platform::FileHandle other =
      memory.createFile(name.c_str(), platform::READ_ACCESS, platform::SHARE_READING, false,
                        platform::OPEN_ONLY_EXISTING, 0);
  EXPECT_NE(other, platform::INVALID_FILE_HANDLE);
  closeChannel(channels, 1);
  expectOpenFails(name, 1, MODE_APPEND, 70);
  memory.closeHandle(other);

  EXPECT_EQ(failureOf(channels.failures, [&] { openChannel(channels, name, 2, MODE_APPEND, 128); }),
            0);
  EXPECT_NE(findChannel(channels, 2), nullptr);
  expectOpenFails(name, 1, MODE_INPUT, 70);
  closeChannel(channels, 2);
  EXPECT_EQ(dir.read("one.txt"), "abc\r\n");
}

// The cases fix the order of the checks. A bad name gives 64 even when the number and record
// length are bad too. A bad number gives 52 even with record length 0, and only then do a record
// length of 0 or an unknown mode give 5. No case reaches the OS create.
TEST_F(OpenChannelTest, ChecksTheRequestInOrderBeforeTheOsSeesIt) {
  const std::string name = dir.write("f.txt", "x");
  struct Case {
    std::string name;
    std::int16_t number;
    std::uint16_t mode;
    std::uint32_t recordLength;
    RunError expected;
  };
  const Case cases[] = {
      {"", -1, MODE_INPUT, 0, 64},  // the name is judged before anything else
      {dir.file("a*b"), -1, MODE_INPUT, 128, 64},
      {dir.file("a?b"), 1, MODE_APPEND, 128, 64},
      {"*", 1, MODE_INPUT, 128, 64},
      {name, -1, MODE_INPUT, 0, 52},
      {name, -32768, MODE_APPEND, 128, 52},
      {name, 1, MODE_INPUT, 0, 5},
      {name, 1, 0x02A1, 128, 5},  // a kind that is never requested
  };
  for (const Case& c : cases) expectOpenFails(c.name, c.number, c.mode, c.expected, c.recordLength);
  EXPECT_EQ(files.calls(FileCall::create), 0);
}

// A record length of 0 and a channel number of 0 both pass an append open.
TEST_F(OpenChannelTest, AnAppendOpenTakesAnyRecordLength) {
  // An input open refuses a record length of 0; an append open uses none.
  openChannel(channels, dir.file("zero.txt"), 0, MODE_APPEND, 0);
  EXPECT_EQ(channels.failures.runError, 0);
  writeLine(channels, 0, "channel 0 is a valid number");
  closeChannel(channels, 0);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir.read("zero.txt"), "channel 0 is a valid number\r\n");
}

// Reopening a number that is in use fails with 55 in either mode, before any OS call. The open
// channel keeps its handle, position, buffer state and name, so its next line is still read
// correctly.
TEST_F(OpenChannelTest, AnOpenNumberIsRefusedAndItsChannelLeftAsItWas) {
  openInput(std::string(200, 'a') + "\r\nsecond\r\n", 1);
  EXPECT_EQ(readLine(channels, 1).size(), 200U);
  const FileChannel before = *findChannel(channels, 1);
  dir.write("other.txt", "other");

  const std::size_t handles = memory.openHandleCount();
  for (const std::uint16_t mode : {MODE_INPUT, MODE_APPEND}) {
    EXPECT_EQ(failureOf(channels.failures,
                        [&] { openChannel(channels, dir.file("other.txt"), 1, mode, 128); }),
              55);
  }
  EXPECT_EQ(memory.openHandleCount(), handles);
  EXPECT_EQ(files.calls(FileCall::create), 1) << "only the first open reached the OS";

  const FileChannel& after = *findChannel(channels, 1);
  EXPECT_EQ(after.handle, before.handle);
  EXPECT_EQ(after.position, before.position);
  EXPECT_EQ(after.cursor, before.cursor);
  EXPECT_EQ(after.fill, before.fill);
  EXPECT_EQ(after.fileName, before.fileName);
  EXPECT_EQ(readLine(channels, 1), "second");
  EXPECT_EQ(dir.read("other.txt"), "other");
}

// A device name opened for append is refused with 54, and the helper checks that no handle
// remains.
TEST_F(OpenChannelTest, AnAppendOpenOfADeviceLeavesNoChannelAndNoHandle) {
  expectOpenFails("NUL", 1, MODE_APPEND, 54);
}

// Each case fails one OS call during the open, after the create has succeeded or at the create
// itself, and expects its mapped run error. After all cases, a plain open succeeds, which shows
// that no failed open left the file held.
TEST_F(OpenChannelTest, AFailureAfterTheOsOpenedTheFileClosesItAgain) {
  const std::string name = dir.write("f.txt", "abc");
  struct Case {
    FileCall call;
    std::uint16_t mode;
    std::uint32_t osError;
    RunError expected;
  };
  const Case cases[] = {
      {FileCall::seek, MODE_INPUT, 25, 72},    {FileCall::read, MODE_INPUT, 30, 72},
      {FileCall::seek, MODE_APPEND, 87, 5},    {FileCall::create, MODE_APPEND, 4, 67},
      {FileCall::create, MODE_INPUT, 206, 75},
  };
  for (const Case& c : cases) {
    files.failCall(c.call, c.osError);
    expectOpenFails(name, 1, c.mode, c.expected);
  }
  openChannel(channels, name, 1, MODE_INPUT, 128);
  EXPECT_NE(findChannel(channels, 1), nullptr) << "nothing was left locked";
}

// lastLineEnd looks only at the file's last LINE_END_REACH bytes. A lone CR counts as crLf, and a
// CR one byte before the reach still pairs with an LF at the reach's first byte. An LF wholly
// before the reach is not found. Whatever it finds, the position stays at the file's end and the
// write appends there.
TEST_F(OpenChannelTest, AnAppendOpenFindsTheLineEndOfTheFilesLastLine) {
  const std::string reach(LINE_END_REACH, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<LineEnd> found;
  };
  const Case cases[] = {
      {"an empty file", "", std::nullopt},
      {"one unended line", "Dear Sir,", std::nullopt},
      {"CR LF", "Dear Sir,\r\n", LineEnd::crLf},
      {"a lone LF", "Dear Sir,\n", LineEnd::lf},
      {"a lone CR", "Dear Sir,\r", LineEnd::crLf},
      {"an LF line, then an unended one", "a\nb", LineEnd::lf},
      {"a CR LF line, then an unended one", "a\r\nb", LineEnd::crLf},
      {"LF lines, then a last CR LF", "a\nb\r\n", LineEnd::crLf},
      {"CR LF lines, then a last lone LF", "a\r\nb\n", LineEnd::lf},
      {"an empty last line after CR LF", "a\r\n\r\n", LineEnd::crLf},
      {"a lone LF at the reach's first byte", "\n" + reach.substr(1), LineEnd::lf},
      {"an LF at the reach's first byte, its CR just before it", "\r\n" + reach.substr(1),
       LineEnd::crLf},
      {"a lone LF just before the reach", "\n" + reach, std::nullopt},
      {"a lone LF before the reach, more text behind it", "a\n" + reach + reach, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openAppend(c.bytes);
    EXPECT_EQ(lastLineEnd(channels, 1), c.found);
    EXPECT_EQ(findChannel(channels, 1)->position, c.bytes.size());
    writeText(channels, 1, "end");
    closeChannel(channels, 1);
    EXPECT_EQ(channels.failures.runError, 0);
    EXPECT_EQ(dir.read("out.txt"), c.bytes + "end") << "the write still lands at the end";
  }
}

// An input channel and a number that is not open both answer nullopt without recording a failure.
TEST_F(OpenChannelTest, OnlyAnAppendChannelHasALastLineEnd) {
  openInput("a\r\n");
  EXPECT_EQ(lastLineEnd(channels, 1), std::nullopt);
  EXPECT_EQ(lastLineEnd(channels, 2), std::nullopt);
  EXPECT_EQ(channels.failures.runError, 0) << "asking records nothing";
}

// The skip counts follow the append open's order of calls: a first seek, a seek back from the end,
// the read of the tail, then a seek to the end again. Failing any of them fails the open with a
// disk-media error, and the file is left unchanged.
TEST_F(OpenChannelTest, AFailureWhileReadingBackFailsTheAppendOpen) {
  const std::string name = dir.write("f.txt", "Dear Sir,\n");
  struct Case {
    const char* what;
    FileCall call;
    int skip;
  };
  const Case cases[] = {
      {"the seek back from the end", FileCall::seek, 1},
      {"the read of the tail", FileCall::read, 0},
      {"the seek to the end again", FileCall::seek, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.failCall(c.call, platform::os_error::READ_FAULT, c.skip);
    expectOpenFails(name, 1, MODE_APPEND, run_error::DISK_MEDIA_ERROR);
  }
  EXPECT_EQ(dir.read("f.txt"), "Dear Sir,\n");
}

// With no bytes to read back, the append open makes one seek and no read.
TEST_F(OpenChannelTest, AnEmptyFileIsNotReadBack) {
  const std::string name = dir.write("f.txt", "");
  files.resetCounts();
  openChannel(channels, name, 1, MODE_APPEND, 128);
  EXPECT_EQ(files.calls(FileCall::read), 0);
  EXPECT_EQ(files.calls(FileCall::seek), 1);
}

// When the file-type query reports a character device, the append open is refused with 54 and the
// file's bytes stay as they were.
TEST_F(OpenChannelTest, AnAppendOpenOfANonDiskFileIsRefused) {
  const std::string name = dir.write("f.txt", "abc");
  files.reportFileType(platform::FILE_KIND_CHAR);
  expectOpenFails(name, 1, MODE_APPEND, 54);
  EXPECT_EQ(dir.read("f.txt"), "abc");
}

// The file-type call fails, yet the open succeeds and the channel's device kind falls back to
// DEVICE_OTHER.
TEST_F(OpenChannelTest, AFileTypeFailureIsNotConsulted) {
  const std::string name = dir.write("f.txt", "abc");
  files.failCall(FileCall::fileType, 6);
  openChannel(channels, name, 1, MODE_INPUT, 128);
  EXPECT_EQ(channels.failures.runError, 0);
  ASSERT_NE(findChannel(channels, 1), nullptr);
  EXPECT_EQ(findChannel(channels, 1)->deviceKind, DEVICE_OTHER);
}

// Each of these OS codes, raised at the create or at the first read, ends the process with exit
// code 255 and run error 241. Even when the read fails after the create succeeded, the handle is
// closed and no channel is left.
TEST_F(OpenChannelTest, AFatalOsCodeEndsTheProcess) {
  const std::string name = dir.write("f.txt", "abc");
  const std::size_t handles = memory.openHandleCount();
  for (const std::uint32_t osError : {7U, 9U, 10U}) {
    for (const FileCall call : {FileCall::create, FileCall::read}) {
      files.failCall(call, osError);
      try {
        openChannel(channels, name, 1, MODE_INPUT, 128);
        ADD_FAILURE() << "OS error " << osError << " did not end the process";
      } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.exitCode, 255);
      }
      EXPECT_EQ(channels.failures.runError, 241);
      EXPECT_EQ(findChannel(channels, 1), nullptr);
      EXPECT_EQ(memory.openHandleCount(), handles);
    }
  }
}

// ------------------------------------------------------------ closeChannel

class CloseChannelTest : public TextFileTest {};

// Closing an already closed number, an unused one or a negative one records nothing and reaches
// the OS close only once.
TEST_F(CloseChannelTest, ClosingTwiceOrANumberNeverOpenedIsHarmless) {
  openInput("abc");
  EXPECT_EQ(memory.openHandleCount(), 1U);
  closeChannel(channels, 1);
  EXPECT_EQ(memory.openHandleCount(), 0U);
  closeChannel(channels, 1);
  closeChannel(channels, 7);
  closeChannel(channels, -3);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(files.calls(FileCall::close), 1);
}

// A failing OS close is recorded (51 here), but the number is freed anyway and can be opened again
// at once.
TEST_F(CloseChannelTest, AFailingCloseIsRecordedAndTheNumberIsFreeAfterwards) {
  openInput("abc");
  files.failCall(FileCall::close, 6);
  closeChannel(channels, 1);
  EXPECT_EQ(channels.failures.runError, 51);
  EXPECT_EQ(findChannel(channels, 1), nullptr);
  openInput("def");
  EXPECT_EQ(readLine(channels, 1), "def");
}

// Reusing number 1 for a new file must not write into the file it had before.
TEST_F(CloseChannelTest, ANumberIsReusedAfterItsClose) {
  openInput("list\r\n", 1, "list.txt");
  EXPECT_EQ(readLine(channels, 1), "list");
  closeChannel(channels, 1);
  openAppend("", 1, "target.txt");
  writeLine(channels, 1, "appended");
  closeChannel(channels, 1);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir.read("target.txt"), "appended\r\n");
  EXPECT_EQ(dir.read("list.txt"), "list\r\n");
}

}  // namespace
}  // namespace kestrune::testing
