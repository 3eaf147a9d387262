/*
 * Drives readLine, readNumber and atEndOfFile on channels opened through the TextFileTest fixture
 * on the in-memory file system. Each test checks the lines or numbers returned, the RunError left
 * in channels.failures and, where it matters, how many OS calls were made. Inputs are built so
 * that line ends, Ctrl-Z and field ends fall on or across the 128-byte block boundary.
 * files.failCall makes a call of one kind fail with a given OS code, and failureOf captures the
 * code a step leaves. Most cases open channel 1 and close it before the next case, so cases share
 * no channel state.
 */
#include "textfile/sequential_read.h"

#include <string>
#include <vector>

#include "numtext/number_parse.h"
#include "textfile/sequential_write.h"
#include "textfile/textfile_fixture.h"

namespace kestrune::testing {
namespace {

using Lines = std::vector<std::string>;

class ReadLineTest : public TextFileTest {
 protected:
  /// Every line of channel 1 up to the end of its data, checking that
  /// atEndOfFile is false before each line and that no read fails.
  Lines readAllLines() {
    Lines lines;
    while (!atEndOfFile(channels, 1)) {
      EXPECT_EQ(failureOf(channels.failures, [&] { lines.push_back(readLine(channels, 1)); }), 0)
          << "after line " << lines.size();
      // The cap of 100 lines ends a loop in which atEndOfFile never turns true, so a broken end
      // test fails instead of hanging.
      if (lines.size() > 100) break;
    }
    return lines;
  }

  /// At the end of the data every read fails with INPUT_PAST_END and the test stays true.
  void expectEndOfData() {
    // The checks run twice to show that the end lasts: each failed read returns "" or 0 with 62,
    // and atEndOfFile stays true afterwards.
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(atEndOfFile(channels, 1));
      EXPECT_EQ(failureOf(channels.failures, [&] { EXPECT_EQ(readLine(channels, 1), ""); }), 62);
      EXPECT_EQ(failureOf(channels.failures, [&] { EXPECT_EQ(readNumber(channels, 1), 0); }), 62);
    }
  }
};

TEST_F(ReadLineTest, SplitsLinesAtCrWithOneLfAlong) {
  const std::string x127(127, 'x');
  const std::string y255(255, 'y');
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  // x127 plus a CR fills the first 128-byte block exactly, so whatever follows the CR is only seen
  // after a refill. The 255-byte and 256-byte lines show that readLine does not cut long lines.
  const Case cases[] = {
      {"CR LF, no final line end", "a\r\nb", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"CR CR LF gives an empty line", "a\r\r\nb\r\n", {"a", "", "b"}},
      {"a second LF starts the next line", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"lone LF is an ordinary byte", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"only a line end", "\r\n", {""}},
      {"empty file", "", {}},
      {"CR ends one block, its LF starts the next", x127 + "\r\nz", {x127, "z"}},
      {"CR ends one block, no LF follows", x127 + "\rz", {x127, "z"}},
      {"LF ends the file after a CR", "a\r\n", {"a"}},
      {"line of 256 at the end, no line end", std::string(256, 'c'), {std::string(256, 'c')}},
      {"line of 1000", std::string(1000, 'd') + "\r\nnext", {std::string(1000, 'd'), "next"}},
      {"any byte but CR and Ctrl-Z",
       std::string("\0\t\x7F\xFF\"", 5),
       {std::string("\0\t\x7F\xFF\"", 5)}},
      {"blanks are kept", "  a b  \r\n", {"  a b  "}},
      {"255 and then 256 bytes", y255 + "\r\n" + y255 + "y\r\n", {y255, y255 + "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openInput(c.bytes);
    // readAllLines also checks that each read leaves no error, and expectEndOfData checks what
    // happens once the data is used up.
    EXPECT_EQ(readAllLines(), c.lines);
    expectEndOfData();
    closeChannel(channels, 1);
  }
}

TEST_F(ReadLineTest, CtrlZEndsTheDataForGood) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // In the third case the CR LF before the Ctrl-Z ends "a", and the "b" behind it is never
  // reached. In the fourth case the Ctrl-Z sits at byte 200, in the second block.
  const Case cases[] = {
      {"ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"\x1a"
       "cd\r\n",
       {}},
      {"a\r\n\x1a\r\nb", {"a"}},
      {std::string(200, 'e') + "\x1a" + "f", {std::string(200, 'e')}},
  };
  for (const Case& c : cases) {
    openInput(c.bytes);
    EXPECT_EQ(readAllLines(), c.lines);
    expectEndOfData();
    // The cursor still points at the Ctrl-Z in the buffer, so each later read finds the end again
    // instead of reading the bytes behind it.
    EXPECT_EQ(findChannel(channels, 1)->buffer[findChannel(channels, 1)->cursor], 0x1A)
        << "the Ctrl-Z is never consumed";
    closeChannel(channels, 1);
  }
}

TEST_F(ReadLineTest, ReadsTheFileInBlocksNotByteByByte) {
  openInput(std::string(1000, 'a'));
  files.resetCounts();
  EXPECT_EQ(readLine(channels, 1).size(), 1000U);
  // 872 more bytes in blocks of 128, and the read that finds the end.
  EXPECT_EQ(files.calls(FileCall::read), 8);
}

TEST_F(ReadLineTest, AFailingReadDropsThePartialLineAndTheNextReadTriesAgain) {
  openInput(std::string(300, 'a') + "\r\nnext\r\n");
  // The first 128 bytes are already buffered by the open, so the call that fails is the refill for
  // the second block. The 128 bytes gathered so far are dropped and readLine returns "".
  files.failCall(FileCall::read, 30);
  EXPECT_EQ(readLine(channels, 1), "");
  EXPECT_EQ(channels.failures.runError, 72);
  EXPECT_EQ(failureOf(channels.failures,
                      [&] {
                        // The retry starts at offset 128, so the line now holds only the 300 - 128
                        // = 172 bytes not yet read.
                        EXPECT_EQ(readLine(channels, 1), std::string(300 - 128, 'a'))
                            << "the read is tried again from the same offset";
                        EXPECT_EQ(readLine(channels, 1), "next");
                      }),
            0);
}

TEST_F(ReadLineTest, AFailingSeekIsTriedAgainFromTheSameOffset) {
  openInput(std::string(130, 'a') + "\r\nnext");
  // The layout is like the failing-read case, but a seek fails. 130 a's leave two of them past the
  // first block, and only those two, "aa", come back after the retry.
  files.failCall(FileCall::seek, 25);
  EXPECT_EQ(readLine(channels, 1), "");
  EXPECT_EQ(channels.failures.runError, 72);
  EXPECT_EQ(readLine(channels, 1), "aa");
  EXPECT_EQ(readLine(channels, 1), "next");
}

TEST_F(ReadLineTest, AFailureWhileLookingForTheLfAfterACrIsRecorded) {
  // The CR is byte 127, the last byte of the first block, so the read that fails is the one that
  // looks for an LF after it.
  openInput(std::string(127, 'a') + "\r\nnext");
  files.failCall(FileCall::read, 30);
  EXPECT_EQ(readLine(channels, 1), "");
  EXPECT_EQ(channels.failures.runError, 72);
}

TEST_F(ReadLineTest, AFatalOsCodeWhileReadingEndsTheProcess) {
  // For each of these OS codes the read records 241 and ends the process. The inner catch checks
  // the exit code 255 and then rethrows, so that EXPECT_THROW still sees the exception.
  for (const std::uint32_t osError : {7U, 9U, 10U}) {
    openInput(std::string(300, 'a'));
    files.failCall(FileCall::read, osError);
    EXPECT_THROW(
        {
          try {
            readLine(channels, 1);
          } catch (const ProcessExited& exited) {
            EXPECT_EQ(exited.exitCode, 255);
            throw;
          }
        },
        ProcessExited);
    EXPECT_EQ(channels.failures.runError, 241);
    closeChannel(channels, 1);
  }
}

// ---------------------------------------------------------------- readNumber

class ReadNumberTest : public TextFileTest {};

TEST_F(ReadNumberTest, ReadsOneFieldAndConsumesWhatEndsIt) {
  struct Case {
    const char* what;
    std::string bytes;
    Extended number;
    std::string nextLine;
  };
  // In "CR in a block of its own", 127 blanks put the 5 at byte 127 and the CR LF in the next
  // block. In "a quote is collected", the quote joins the field, which then parses as 0. In
  // "blanks, TABs and LFs behind the field", everything up to the CR is skipped, and only one LF
  // is consumed with the CR.
  const Case cases[] = {
      {"digit and CR LF", "7\r\nsecond\r\n", 7, "second"},
      {"empty first line", "\r\nnext\r\n", 0, "next"},
      {"TAB inside is dropped", "1\t5\r\nx\r\n", 15, "x"},
      {"LF inside is dropped", "1\n2\r\nx\r\n", 12, "x"},
      {"blanks around", "  42  \r\nx\r\n", 42, "x"},
      {"comma", "3,word\r\n", 3, "word"},
      {"blank", "3 word\r\n", 3, "word"},
      {"comma right away", ",9\r\n", 0, "9"},
      {"blanks, TABs and LFs behind the field", "8 \t\n \r\n\r\nx", 8, ""},
      {"only one LF after the CR", "8\r\n\nx\r\n", 8, "\nx"},
      {"CR in a block of its own", std::string(127, ' ') + "5\r\nx", 5, "x"},
      {"a quote is collected", "\"6\r\nx", 0, "x"},
      {"negative with exponent", "-1.5E2\r\nx", -150, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openInput(c.bytes);
    EXPECT_EQ(readNumber(channels, 1), c.number);
    EXPECT_EQ(readLine(channels, 1), c.nextLine);
    EXPECT_EQ(channels.failures.runError, 0);
    closeChannel(channels, 1);
  }
}

TEST_F(ReadNumberTest, TheEndOfTheDataEndsAField) {
  openInput("5");
  // A field ended only by the end of the data still parses without an error.
  EXPECT_EQ(readNumber(channels, 1), 5);
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_TRUE(atEndOfFile(channels, 1));

  closeChannel(channels, 1);
  openInput(
      "12\x1a"
      "3");
  // The Ctrl-Z stops the field at 12, and the 3 behind it is never read.
  EXPECT_EQ(readNumber(channels, 1), 12);
  EXPECT_TRUE(atEndOfFile(channels, 1));
}

TEST_F(ReadNumberTest, NothingLeftGivesZeroAnd62) {
  // Blanks alone, blanks before a Ctrl-Z and a bare Ctrl-Z leave no field, so each gives 0 with
  // 62, just as the empty file does.
  for (const std::string bytes : {"", "   ",
                                  "  \x1a"
                                  "7",
                                  "\x1a"}) {
    openInput(bytes);
    EXPECT_EQ(failureOf(channels.failures, [&] { EXPECT_EQ(readNumber(channels, 1), 0); }), 62)
        << '"' << bytes << '"';
    closeChannel(channels, 1);
  }
}

TEST_F(ReadNumberTest, AFieldEndsAfter255Characters) {
  // The field is "1" followed by 254 zeros, 255 characters in all, so the 5 right behind it is
  // read as the next number.
  const std::string field = "1" + std::string(254, '0');
  openInput(field + "5\r\nnext\r\n");
  EXPECT_EQ(readNumber(channels, 1), parseNumber(field));
  EXPECT_EQ(readNumber(channels, 1), 5) << "the 256th character starts the next field";
  EXPECT_EQ(readLine(channels, 1), "next");
  EXPECT_EQ(channels.failures.runError, 0);
}

TEST_F(ReadNumberTest, AQuoteAfterA255CharacterFieldIsConsumed) {
  const std::string field(255, '2');
  openInput(field + "\",7\r\n");
  // The 255th character ends the field, yet the quote behind it is consumed, so the comma then
  // separates the field from 7.
  EXPECT_EQ(readNumber(channels, 1), parseNumber(field));
  EXPECT_EQ(readNumber(channels, 1), 7);
  EXPECT_EQ(channels.failures.runError, 0);
}

TEST_F(ReadNumberTest, AFailingReadGivesZeroAndTheMappedCode) {
  // 127 blanks put the 4 at the last byte of the first block and the 2 in the next. The refill
  // that would reach the 2 fails with OS code 5, so the partly read field is dropped, giving 0 and
  // 70.
  openInput(std::string(127, ' ') + "42\r\n");
  files.failCall(FileCall::read, 5);
  EXPECT_EQ(readNumber(channels, 1), 0);
  EXPECT_EQ(channels.failures.runError, 70);
}

// --------------------------------------------------------------- atEndOfFile

class AtEndOfFileTest : public TextFileTest {};

TEST_F(AtEndOfFileTest, ConsumesNothing) {
  openInput("a\r\nb");
  EXPECT_FALSE(atEndOfFile(channels, 1));
  EXPECT_FALSE(atEndOfFile(channels, 1));
  EXPECT_EQ(readLine(channels, 1), "a");
  EXPECT_FALSE(atEndOfFile(channels, 1));
  EXPECT_EQ(readLine(channels, 1), "b");
  EXPECT_TRUE(atEndOfFile(channels, 1));
  EXPECT_EQ(channels.failures.runError, 0);
}

TEST_F(AtEndOfFileTest, AFailingRefillIsTheEndWithTheMappedCode) {
  // 126 a's and the CR LF fill the 128-byte block exactly, so the next atEndOfFile must refill,
  // and that refill is the read that fails.
  openInput(std::string(126, 'a') + "\r\nb");
  EXPECT_EQ(readLine(channels, 1), std::string(126, 'a'));
  files.failCall(FileCall::read, 5);
  EXPECT_TRUE(atEndOfFile(channels, 1));
  EXPECT_EQ(channels.failures.runError, 70);
  EXPECT_FALSE(atEndOfFile(channels, 1)) << "the next look reads again";
  EXPECT_EQ(readLine(channels, 1), "b");
}

// ------------------------------------------------- channels of the wrong kind

class ReadChannelTest : public TextFileTest {};

TEST_F(ReadChannelTest, NotOpenOrNotForInputGivesNeutralResults) {
  // Channel 3 is opened for appending, and the counts are reset so that the final checks only
  // count calls made by the cases.
  openAppend("data\r\n", 3);
  files.resetCounts();
  struct Case {
    std::int16_t number;
    RunError lineCode;
    RunError numberCode;
    bool end;
    RunError endCode;
  };
  // On a channel that is not open, both reads give 52 and atEndOfFile returns true with 53. On a
  // channel open for appending, the reads give 54 and atEndOfFile returns false with no error.
  const Case cases[] = {
      {2, 52, 52, true, 53},   // never opened
      {-1, 52, 52, true, 53},  // a number that can never be open
      {3, 54, 54, false, 0},   // open for appending
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(channels.failures, [&] { EXPECT_EQ(readLine(channels, c.number), ""); }),
              c.lineCode);
    EXPECT_EQ(failureOf(channels.failures, [&] { EXPECT_EQ(readNumber(channels, c.number), 0); }),
              c.numberCode);
    EXPECT_EQ(
        failureOf(channels.failures, [&] { EXPECT_EQ(atEndOfFile(channels, c.number), c.end); }),
        c.endCode);
  }
  // No case reaches the file system, so every refusal is decided from the channel table alone.
  EXPECT_EQ(files.calls(FileCall::read), 0);
  EXPECT_EQ(files.calls(FileCall::seek), 0);
}

// --------------------------------------------------- a device named as a file

TEST_F(ReadChannelTest, ADeviceIsReadOneByteAtATime) {
  // A device is read one byte per OS call, so "ab\r\n" takes four calls. Its end then gives 62, as
  // a file's end does.
  memory.addDevice("pipe", "ab\r\ncd");
  openChannel(channels, "pipe", 1, MODE_INPUT, 128);
  ASSERT_EQ(channels.failures.runError, 0);
  ASSERT_NE(findChannel(channels, 1), nullptr);
  EXPECT_EQ(findChannel(channels, 1)->deviceKind, DEVICE_OTHER);

  files.resetCounts();
  EXPECT_EQ(readLine(channels, 1), "ab");
  EXPECT_EQ(files.calls(FileCall::read), 4) << "a, b, CR, LF";
  EXPECT_EQ(readLine(channels, 1), "cd");
  EXPECT_EQ(channels.failures.runError, 0);
  EXPECT_TRUE(atEndOfFile(channels, 1));
  EXPECT_EQ(readLine(channels, 1), "");
  EXPECT_EQ(channels.failures.runError, 62);
}

// ------------------------------------------------------ files with LF line ends

class LfLineEndsTest : public ReadLineTest {};

TEST_F(LfLineEndsTest, TheFirstLineEndMetDecides) {
  const std::string blanks200(200, ' ');
  struct Case {
    const char* what;
    std::string bytes;
    LineEnds settled;
    int number;
    Lines lines;
  };
  const Case cases[] = {
      {"a lone LF", "2\nA\r\nB\n", LineEnds::crOrLf, 2, {"A", "B"}},
      {"CR LF", "2\r\nA\nB\n", LineEnds::cr, 2, {"A\nB\n"}},
      {"a lone CR", "2\rA\nB\n", LineEnds::cr, 2, {"A\nB\n"}},
      {"blanks, then a lone LF", "2  \nA\n", LineEnds::crOrLf, 2, {"A"}},
      {"a lone LF past the first block", "2" + blanks200 + "\nA\n", LineEnds::crOrLf, 2, {"A"}},
      {"a comma, then a lone LF", "2,A\nB\n", LineEnds::crOrLf, 2, {"A", "B"}},
      {"a Ctrl-Z before any line end", "2\x1A\nA\n", LineEnds::firstLineEndDecides, 2, {}},
      {"no line end at all", "2", LineEnds::firstLineEndDecides, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openInput(c.bytes);
    // ends starts undecided and is passed by reference, so the first line end that readNumber or
    // readLine meets settles it. A lone LF gives crOrLf and a CR gives cr. With no line end before
    // a Ctrl-Z or the end of the data, it stays firstLineEndDecides and no lines follow.
    LineEnds ends = LineEnds::firstLineEndDecides;
    EXPECT_EQ(readNumber(channels, 1, ends), c.number);
    Lines lines;
    while (!atEndOfFile(channels, 1) && lines.size() < 100)
      lines.push_back(readLine(channels, 1, ends));
    EXPECT_EQ(ends, c.settled);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(channels.failures.runError, 0);
    closeChannel(channels, 1);
  }
}

TEST_F(LfLineEndsTest, ADeviceIsSettledTheSameWay) {
  // On the device the lone LF after the 2 settles crOrLf, so the later CR LF ends "B" as a single
  // line end.
  memory.addDevice("pipe", "2\nA\nB\r\n");
  openChannel(channels, "pipe", 1, MODE_INPUT, 128);
  LineEnds ends = LineEnds::firstLineEndDecides;
  EXPECT_EQ(readNumber(channels, 1, ends), 2);
  EXPECT_EQ(readLine(channels, 1, ends), "A");
  EXPECT_EQ(readLine(channels, 1, ends), "B");
  EXPECT_EQ(ends, LineEnds::crOrLf);
  EXPECT_EQ(channels.failures.runError, 0);
}

TEST_F(LfLineEndsTest, LfCrLfAndALoneCrEachEndOneLine) {
  const std::string x127(127, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"CR LF is one line end", "a\r\nb\n", {"a", "b"}},
      {"lone CR", "a\rb\n", {"a", "b"}},
      {"two LFs give an empty line", "a\n\nb\n", {"a", "", "b"}},
      {"LF CR gives an empty line", "a\n\rb\n", {"a", "", "b"}},
      {"LF at the end of a block", x127 + "\nz", {x127, "z"}},
      {"CR at the end of a block, LF in the next", x127 + "\r\nz", {x127, "z"}},
      {"Ctrl-Z still ends the data", "a\nb\x1A\nc\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openInput(c.bytes);
    Lines lines;
    // With crOrLf fixed from the start, an LF, a CR LF and a lone CR each end one line. An LF
    // followed by a CR counts as two line ends, which gives an empty line.
    LineEnds ends = LineEnds::crOrLf;
    while (!atEndOfFile(channels, 1) && lines.size() < 100)
      lines.push_back(readLine(channels, 1, ends));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(channels.failures.runError, 0);
    closeChannel(channels, 1);
  }
}

TEST_F(LfLineEndsTest, AnLfEndsANumericField) {
  struct Case {
    const char* what;
    std::string bytes;
    int number;
    std::string nextLine;
  };
  const Case cases[] = {
      {"LF right behind", "12\nnext\n", 12, "next"},
      {"blanks, then LF", "12  \nnext\n", 12, "next"},
      {"TAB inside is still dropped", "1\t2\nnext\n", 12, "next"},
      {"CR LF", "12\r\nnext\n", 12, "next"},
      {"an empty first line", "\nnext\n", 0, "next"},
      {"a comma stops before the LF", "12,word\nnext\n", 12, "word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openInput(c.bytes);
    LineEnds ends = LineEnds::crOrLf;
    // With crOrLf, an LF ends a field and its line just as a CR does, while a comma still ends
    // only the field.
    EXPECT_EQ(readNumber(channels, 1, ends), c.number);
    EXPECT_EQ(readLine(channels, 1, ends), c.nextLine);
    EXPECT_EQ(channels.failures.runError, 0);
    closeChannel(channels, 1);
  }
}

}  // namespace
}  // namespace kestrune::testing
