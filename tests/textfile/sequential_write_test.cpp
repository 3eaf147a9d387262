/*
 * Drives writeLine, writeText and writeLineEnd on channels from the TextFileTest fixture. Each
 * test checks the exact OS writes recorded by files.writes(), the file on disk, the channel's
 * position and cursor, and the RunError left. Each call reaches the file before any close. The
 * text and the line end go out as separate OS writes. Faults are injected with files.failCall,
 * files.shortenNextWrite and memory.setFreeSpace. The last test reads a config file and copies a
 * signature file line by line into a target, so read and write calls work together.
 */
#include "textfile/sequential_write.h"

#include <string>
#include <vector>

#include "textfile/sequential_read.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

using Writes = std::vector<std::string>;

class WriteLineTest : public TextFileTest {};

TEST_F(WriteLineTest, WritesTheTextUnchangedAndCrLfInOneOsWriteEach) {
  struct Case {
    const char* what;
    std::string text;
    Writes writes;
  };
  // The text bytes are written unchanged, including a CR and a Ctrl-Z that would end a line or the
  // data when read back.
  const Case cases[] = {
      {"separator", "----", {"----", "\r\n"}},
      {"empty text: only the line end", "", {"\r\n"}},
      {"one blank", " ", {" ", "\r\n"}},
      {"an LF inside", "a\nb", {"a\nb", "\r\n"}},
      {"CR, Ctrl-Z, zero and 8-bit bytes",
       std::string("\r\x1a\0\xE9", 4),
       {std::string("\r\x1a\0\xE9", 4), "\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openAppend("", 1);
    files.resetCounts();
    writeLine(channels, 1, c.text);
    EXPECT_EQ(files.writes(), c.writes);
    EXPECT_EQ(dir.read("out.txt"), c.text + "\r\n") << "on disk before the close";
    closeChannel(channels, 1);
    EXPECT_EQ(channels.failures.runError, 0);
  }
}

TEST_F(WriteLineTest, ALineEndOfALoneLfIsOneByteInOneOsWrite) {
  openAppend("Dear Sir,\n");
  files.resetCounts();
  writeLine(channels, 1, "----", LineEnd::lf);
  writeLine(channels, 1, "", LineEnd::lf);
  EXPECT_EQ(files.writes(), (Writes{"----", "\n", "\n"}));
  // Position is the file offset: 10 bytes of "Dear Sir,\n", 4 of "----" and two one-byte LF ends
  // make 16. The cursor counts bytes since the last line end, so it is back to 0.
  EXPECT_EQ(findChannel(channels, 1)->position, 16U);
  EXPECT_EQ(findChannel(channels, 1)->cursor, 0U);
  writeLine(channels, 1, "end", LineEnd::crLf);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir.read("out.txt"), "Dear Sir,\n----\n\nend\r\n");
}

TEST_F(WriteLineTest, BytesLandAtTheEndAndAdvanceThePosition) {
  openAppend(std::string(1000, 'x'));
  writeText(channels, 1, "0123456789");
  // The 1000 bytes already in the file put the first write at offset 1000, so 10 more bytes give
  // 1010.
  EXPECT_EQ(findChannel(channels, 1)->position, 1010U);
  EXPECT_EQ(findChannel(channels, 1)->cursor, 10U);
  writeLineEnd(channels, 1);
  EXPECT_EQ(findChannel(channels, 1)->position, 1012U);
  EXPECT_EQ(findChannel(channels, 1)->cursor, 0U);
  writeLine(channels, 1, "abc");
  // "abc" and its CR LF add 5 bytes, giving 1017.
  EXPECT_EQ(findChannel(channels, 1)->position, 1017U);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir.read("out.txt"), std::string(1000, 'x') + "0123456789\r\nabc\r\n");
}

TEST_F(WriteLineTest, ANotOpenChannelWritesNothing) {
  writeLine(channels, 2, "text");
  EXPECT_EQ(channels.failures.runError, 52);
  EXPECT_EQ(failureOf(channels.failures, [&] { writeText(channels, 2, ""); }), 52)
      << "the channel is looked up before the text";
  // -1 can never be open, so it is refused with 52 before anything is written.
  EXPECT_EQ(failureOf(channels.failures, [&] { writeLineEnd(channels, -1); }), 52);
  EXPECT_EQ(files.calls(FileCall::write), 0);
}

TEST_F(WriteLineTest, AnInputChannelIsNeverWritten) {
  openInput("keep\r\n");
  writeLine(channels, 1, "text");
  EXPECT_EQ(channels.failures.runError, 54);
  EXPECT_EQ(failureOf(channels.failures, [&] { writeText(channels, 1, ""); }), 0)
      << "an empty text is not judged";
  EXPECT_EQ(failureOf(channels.failures, [&] { writeLineEnd(channels, 1); }), 54);
  EXPECT_EQ(files.calls(FileCall::write), 0);
  EXPECT_EQ(readLine(channels, 1), "keep");
  EXPECT_EQ(dir.read("in.txt"), "keep\r\n");
}

TEST_F(WriteLineTest, AShortWriteIs61AndNothingIsWrittenTwice) {
  openAppend("old\r\n");
  // The next OS write takes only 2 of the 4 bytes. The position then ends at 5 bytes of old data
  // plus the 2 of the line end, which is 7.
  files.shortenNextWrite(2);
  writeLine(channels, 1, "----");
  EXPECT_EQ(channels.failures.runError, 61);
  EXPECT_EQ(files.writes(), (Writes{"--", "\r\n"})) << "the line end is still written";
  EXPECT_EQ(findChannel(channels, 1)->position, 7U) << "only the complete line end counts";
  EXPECT_EQ(dir.read("out.txt"), "old\r\n--\r\n");

  files.resetCounts();
  // A line end cut to 1 byte writes only the CR and again records 61.
  files.shortenNextWrite(1);
  writeLineEnd(channels, 1);
  EXPECT_EQ(channels.failures.runError, 61);
  EXPECT_EQ(files.writes(), (Writes{"\r"}));
}

TEST_F(WriteLineTest, AFullDiskKeepsWhatFitAndRecords61) {
  openAppend("old\r\n");
  // Only 3 more bytes fit, so "---" lands and the rest of the line is lost.
  memory.setFreeSpace(3);
  writeLine(channels, 1, "----");
  EXPECT_EQ(channels.failures.runError, 61)
      << "3 of 4 bytes fit; the line end finds no room at all";
  EXPECT_EQ(dir.read("out.txt"), "old\r\n---");
  EXPECT_EQ(failureOf(channels.failures, [&] { writeLine(channels, 1, ""); }), 61)
      << "disk full (112) maps to the same code";
}

TEST_F(WriteLineTest, AnOsRefusalRecordsTheMappedCode) {
  struct Case {
    std::uint32_t osError;
    RunError expected;
  };
  // Each OS code maps to the same RunError for the text and for the line end. A refused write
  // leaves the position at 5 and the file as it was.
  for (const Case c : {Case{112, 61}, Case{39, 61}, Case{5, 70}, Case{6, 51}, Case{1117, 75}}) {
    openAppend("old\r\n");
    files.failCall(FileCall::write, c.osError);
    EXPECT_EQ(failureOf(channels.failures, [&] { writeText(channels, 1, "text"); }), c.expected)
        << c.osError;
    EXPECT_EQ(findChannel(channels, 1)->position, 5U);
    files.failCall(FileCall::write, c.osError);
    EXPECT_EQ(failureOf(channels.failures, [&] { writeLineEnd(channels, 1); }), c.expected)
        << c.osError;
    closeChannel(channels, 1);
    EXPECT_EQ(dir.read("out.txt"), "old\r\n");
  }
}

TEST_F(WriteLineTest, AFatalOsCodeEndsTheProcessAfterWhatWasWritten) {
  openAppend("");
  writeLine(channels, 1, "first");
  // The failing write comes after "first\r\n" has reached the disk, so that line survives the end
  // of the process.
  files.failCall(FileCall::write, 10);
  EXPECT_THROW(writeLine(channels, 1, "second"), ProcessExited);
  EXPECT_EQ(channels.failures.runError, 241);
  EXPECT_EQ(dir.read("out.txt"), "first\r\n");
}

// ------------------------------------------- the calls one signature append makes

TEST_F(WriteLineTest, CopiesASignatureFileLineByLineToTheEndOfTheTarget) {
  // kest.cfg holds a number, a name and the path of the signature file, read in that order. The
  // path then names the file opened on channel 2.
  dir.write("kest.cfg", "1\r\nHome\r\n" + dir.file("sig.txt") + "\r\n");
  // The signature data ends at the Ctrl-Z, so "junk" is never copied, and "last", which has no
  // line end, gets a CR LF in the target.
  dir.write("sig.txt",
            "Jo\r\n\r\n  x\r\nlast\x1a"
            "junk");
  dir.write("target.txt", "Dear all,\r\n");

  openChannel(channels, dir.file("kest.cfg"), 1, MODE_INPUT, 128);
  EXPECT_EQ(readNumber(channels, 1), 1);
  EXPECT_EQ(readLine(channels, 1), "Home");
  const Text path = readLine(channels, 1);
  closeChannel(channels, 1);

  openChannel(channels, dir.file("target.txt"), 1, MODE_APPEND, 128);
  openChannel(channels, path, 2, MODE_INPUT, 128);
  writeLine(channels, 1, "----");
  while (!atEndOfFile(channels, 2)) writeLine(channels, 1, readLine(channels, 2));
  closeChannel(channels, 2);
  writeLine(channels, 1, " ");
  writeLine(channels, 1, "* tagline *");
  closeChannel(channels, 1);

  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_EQ(dir.read("target.txt"),
            "Dear all,\r\n----\r\nJo\r\n\r\n  x\r\nlast\r\n \r\n* tagline *\r\n");
  EXPECT_EQ(dir.read("sig.txt"),
            "Jo\r\n\r\n  x\r\nlast\x1a"
            "junk");
}

}  // namespace
}  // namespace kestrune::testing
