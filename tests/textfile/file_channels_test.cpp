#include "textfile/file_channels.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

// ---------------------------------------------------------------- mapOsError

TEST(MapOsError, GivesTheRunErrorOfEachOsCode) {
  struct Case {
    std::uint32_t osError;
    RunError expected;
  };
  const Case cases[] = {
      {0, 75},   {1, 75},    {2, 53},          {3, 76},   {4, 67},   {5, 70},   {6, 51},
      {7, 241},  {8, 7},     {9, 241},         {10, 241}, {11, 51},  {12, 51},  {13, 51},
      {14, 7},   {15, 68},   {16, 75},         {17, 74},  {18, 53},  {19, 70},  {20, 68},
      {21, 71},  {22, 51},   {23, 72},         {24, 51},  {25, 72},  {26, 72},  {27, 72},
      {28, 72},  {29, 72},   {30, 72},         {31, 72},  {32, 70},  {33, 70},  {34, 72},
      {35, 72},  {36, 70},   {37, 75},         {38, 62},  {39, 61},  {40, 75},  {86, 75},
      {87, 5},   {88, 75},   {111, 75},        {112, 61}, {113, 75}, {123, 75}, {183, 75},
      {206, 75}, {1921, 75}, {0xFFFFFFFF, 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapOsError(c.osError), c.expected) << "OS error " << c.osError;
  }
}

// -------------------------------------------------------------------- callOs

class CallOsTest : public TextFileTest {};

TEST_F(CallOsTest, TurnsErrorBoxesOffAroundTheCallAndRestoresTheMode) {
  files.setErrorMode(0x0004);
  files.resetCounts();
  const auto result = callOs(rt, [](platform::FileSystem& fs) { return fs.getLastError(); });
  EXPECT_EQ(result.value, 0U) << "the last error is cleared before the call";
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(files.errorModes(), (std::vector<std::uint32_t>{0x8001, 0x0004}));
}

TEST_F(CallOsTest, ALastErrorAfterTheCallIsAFailureWhateverTheCallReturned) {
  const auto result = callOs(rt, [](platform::FileSystem& fs) {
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
    const int before = openDescriptorCount();
    rt.runError = 0;
    openChannel(rt, name, number, mode, recordLength);
    EXPECT_EQ(rt.runError, code) << name;
    EXPECT_EQ(findChannel(rt, number), nullptr) << name;
    EXPECT_EQ(openDescriptorCount(), before) << name;
  }
};

TEST_F(OpenChannelTest, InputChannelHoldsTheFirstBlockRightAfterTheOpen) {
  struct Case {
    std::size_t size;
    std::uint32_t fill;
  };
  for (const Case c : {Case{0, 0}, Case{10, 10}, Case{128, 128}, Case{200, 128}}) {
    const std::string bytes(c.size, 'x');
    openInput(bytes, 1);
    const FileChannel* channel = findChannel(rt, 1);
    EXPECT_EQ(channel->fill, c.fill) << c.size;
    EXPECT_EQ(channel->position, 0U);
    EXPECT_EQ(channel->cursor, 0U);
    EXPECT_EQ(channel->recordLength, 128U);
    EXPECT_EQ(channel->deviceKind, DEVICE_DISK);
    EXPECT_EQ(channel->kind, KIND_INPUT);
    EXPECT_EQ(channel->access, 0xA1);
    EXPECT_EQ(channel->fileName, dir.file("in.txt"));
    EXPECT_EQ(std::string(channel->buffer.begin(), channel->buffer.begin() + c.fill),
              bytes.substr(0, c.fill));
    closeChannel(rt, 1);
    EXPECT_EQ(rt.runError, 0);
  }
}

TEST_F(OpenChannelTest, AppendChannelStandsAtTheEndOfTheFile) {
  openAppend(std::string(1000, 'x'));
  const FileChannel* channel = findChannel(rt, 1);
  EXPECT_EQ(channel->position, 1000U);
  EXPECT_EQ(channel->recordLength, 1U) << "an append channel's record length is always 1";
  EXPECT_EQ(channel->kind, KIND_APPEND);
  writeLine(rt, 1, "end");
  closeChannel(rt, 1);
  EXPECT_EQ(rt.runError, 0);
  EXPECT_EQ(dir.read("out.txt"), std::string(1000, 'x') + "end\r\n");
}

TEST_F(OpenChannelTest, AppendingToAMissingFileCreatesItEmpty) {
  openChannel(rt, dir.file("new.txt"), 1, MODE_APPEND, 128);
  EXPECT_EQ(rt.runError, 0);
  ASSERT_NE(findChannel(rt, 1), nullptr);
  EXPECT_EQ(findChannel(rt, 1)->position, 0U);
  closeChannel(rt, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("new.txt")));
  EXPECT_EQ(dir.read("new.txt"), "");
}

TEST_F(OpenChannelTest, RefusesWhatTheOsRefusesWithTheMappedCode) {
  dir.write("plain.txt", "data");
  std::filesystem::create_directory(dir.file("sub"));
  expectOpenFails(dir.file("missing.txt"), 1, MODE_INPUT, 53);
  expectOpenFails(dir.file("nodir/missing.txt"), 1, MODE_INPUT, 76);
  expectOpenFails(dir.file("nodir/new.txt"), 1, MODE_APPEND, 76);
  expectOpenFails(dir.file("plain.txt/x"), 1, MODE_APPEND, 76);
  expectOpenFails(dir.file("sub"), 1, MODE_INPUT, 70);
  expectOpenFails(dir.file("sub"), 1, MODE_APPEND, 70);
  EXPECT_FALSE(std::filesystem::exists(dir.file("nodir")));
}

TEST_F(OpenChannelTest, AFileLockedElsewhereIsRefusedAndLeftUnchanged) {
  const std::string target = dir.write("target.txt", "precious\r\n");
  // A second open file description holds the lock, as another process would.
  const int other = ::open(target.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  expectOpenFails(target, 1, MODE_APPEND, 70);
  expectOpenFails(target, 2, MODE_INPUT, 70);
  writeLine(rt, 1, "never");
  ::close(other);

  EXPECT_EQ(dir.read("target.txt"), "precious\r\n");
  openChannel(rt, target, 1, MODE_APPEND, 128);
  EXPECT_NE(findChannel(rt, 1), nullptr) << "the file opens once the lock is gone";
  closeChannel(rt, 1);
}

TEST_F(OpenChannelTest, AFileOpenHereCannotBeOpenedOnASecondChannel) {
  const std::string name = dir.write("one.txt", "abc");
  openChannel(rt, name, 1, MODE_INPUT, 128);
  expectOpenFails(name, 2, MODE_INPUT, 70);
  expectOpenFails(name, 2, MODE_APPEND, 70);
  closeChannel(rt, 1);
  rt.runError = 0;
  openChannel(rt, name, 2, MODE_APPEND, 128);
  EXPECT_NE(findChannel(rt, 2), nullptr);
  EXPECT_EQ(rt.runError, 0);
  closeChannel(rt, 2);
  EXPECT_EQ(dir.read("one.txt"), "abc");
}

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

TEST_F(OpenChannelTest, AnAppendOpenMakesAnyRecordLengthOne) {
  openChannel(rt, dir.file("zero.txt"), 0, MODE_APPEND, 0);
  EXPECT_EQ(rt.runError, 0);
  ASSERT_NE(findChannel(rt, 0), nullptr) << "channel 0 is a valid number";
  EXPECT_EQ(findChannel(rt, 0)->recordLength, 1U);
  EXPECT_EQ(findChannel(rt, 0)->buffer.size(), 1U);
}

TEST_F(OpenChannelTest, AnOpenNumberIsRefusedAndItsChannelLeftAsItWas) {
  openInput(std::string(200, 'a') + "\r\nsecond\r\n", 1);
  EXPECT_EQ(readLine(rt, 1).size(), 200U);
  const FileChannel before = *findChannel(rt, 1);
  dir.write("other.txt", "other");

  const int descriptors = openDescriptorCount();
  for (const std::uint16_t mode : {MODE_INPUT, MODE_APPEND}) {
    rt.runError = 0;
    openChannel(rt, dir.file("other.txt"), 1, mode, 128);
    EXPECT_EQ(rt.runError, 55);
  }
  EXPECT_EQ(openDescriptorCount(), descriptors);
  EXPECT_EQ(files.calls(FileCall::create), 1) << "only the first open reached the OS";

  const FileChannel& after = *findChannel(rt, 1);
  EXPECT_EQ(after.handle, before.handle);
  EXPECT_EQ(after.position, before.position);
  EXPECT_EQ(after.cursor, before.cursor);
  EXPECT_EQ(after.fill, before.fill);
  EXPECT_EQ(after.fileName, before.fileName);
  EXPECT_EQ(readLine(rt, 1), "second");
  EXPECT_EQ(dir.read("other.txt"), "other");
}

TEST_F(OpenChannelTest, AnAppendOpenOfADeviceLeavesNoChannelAndNoHandle) {
  expectOpenFails("/dev/null", 1, MODE_APPEND, 54);
}

TEST_F(OpenChannelTest, AnAppendOpenOfAPipeFailsAtTheSeek) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  expectOpenFails(fifo, 1, MODE_APPEND, 75);
}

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
  openChannel(rt, name, 1, MODE_INPUT, 128);
  EXPECT_NE(findChannel(rt, 1), nullptr) << "nothing was left locked";
}

TEST_F(OpenChannelTest, AnAppendOpenOfANonDiskFileIsRefused) {
  const std::string name = dir.write("f.txt", "abc");
  files.reportFileType(platform::FILE_TYPE_CHAR);
  expectOpenFails(name, 1, MODE_APPEND, 54);
  EXPECT_EQ(dir.read("f.txt"), "abc");
}

TEST_F(OpenChannelTest, AFileTypeFailureIsNotConsulted) {
  const std::string name = dir.write("f.txt", "abc");
  files.failCall(FileCall::fileType, 6);
  openChannel(rt, name, 1, MODE_INPUT, 128);
  EXPECT_EQ(rt.runError, 0);
  ASSERT_NE(findChannel(rt, 1), nullptr);
  EXPECT_EQ(findChannel(rt, 1)->deviceKind, DEVICE_OTHER);
}

TEST_F(OpenChannelTest, AFatalOsCodeEndsTheProcess) {
  const std::string name = dir.write("f.txt", "abc");
  const int descriptors = openDescriptorCount();
  for (const std::uint32_t osError : {7U, 9U, 10U}) {
    for (const FileCall call : {FileCall::create, FileCall::read}) {
      files.failCall(call, osError);
      try {
        openChannel(rt, name, 1, MODE_INPUT, 128);
        ADD_FAILURE() << "OS error " << osError << " did not end the process";
      } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.exitCode, 255);
      }
      EXPECT_EQ(rt.runError, 241);
      EXPECT_EQ(findChannel(rt, 1), nullptr);
      EXPECT_EQ(openDescriptorCount(), descriptors);
    }
  }
}

// ------------------------------------------------------------ closeChannel

class CloseChannelTest : public TextFileTest {};

TEST_F(CloseChannelTest, ClosingTwiceOrANumberNeverOpenedIsHarmless) {
  openInput("abc");
  const int open = openDescriptorCount();
  closeChannel(rt, 1);
  EXPECT_EQ(openDescriptorCount(), open - 1);
  closeChannel(rt, 1);
  closeChannel(rt, 7);
  closeChannel(rt, -3);
  EXPECT_EQ(rt.runError, 0);
  EXPECT_EQ(files.calls(FileCall::close), 1);
}

TEST_F(CloseChannelTest, AFailingCloseIsRecordedAndTheNumberIsFreeAfterwards) {
  openInput("abc");
  files.failCall(FileCall::close, 6);
  closeChannel(rt, 1);
  EXPECT_EQ(rt.runError, 51);
  EXPECT_EQ(findChannel(rt, 1), nullptr);
  rt.runError = 0;
  openInput("def");
  EXPECT_EQ(readLine(rt, 1), "def");
}

TEST_F(CloseChannelTest, ANumberIsReusedAfterItsClose) {
  openInput("list\r\n", 1, "list.txt");
  EXPECT_EQ(readLine(rt, 1), "list");
  closeChannel(rt, 1);
  openAppend("", 1, "target.txt");
  writeLine(rt, 1, "appended");
  closeChannel(rt, 1);
  EXPECT_EQ(rt.runError, 0);
  EXPECT_EQ(dir.read("target.txt"), "appended\r\n");
  EXPECT_EQ(dir.read("list.txt"), "list\r\n");
}

}  // namespace
}  // namespace kestrune::testing
