/*
 * Tests appendSignature on real files in the current directory. Each case writes the target and
 * signature files and appends entry 1 of a one-entry table to the file named by the command tail.
 * It then compares the target with its old bytes plus blockOf the expected lines. Copy cases fix
 * how signature lines are split and ended, and line-end cases fix whether the block uses CR LF or,
 * through withLf, LF.
 */
#include "picker/signature_append.h"

#include <optional>
#include <string>

#include "picker/picker_fixture.h"
#include "picker/signature_list.h"
#include "textfile/file_channels.h"

namespace kestrune {
namespace {

using testing::blockOf;
using testing::withLf;

// A table of count 1 whose description and path are stored at index 1, the entry number append
// passes. Both arrays are created with 2 before index 1 is assigned.
SignatureTable oneEntry(const std::string& path) {
  SignatureTable table;
  table.count = 1;
  table.descriptions.create(2);
  table.descriptions.assign(1, "the one");
  table.paths.create(2);
  table.paths.assign(1, path);
  return table;
}

class SignatureAppendTest : public testing::PickerTest {
 protected:
  // Every test appends to target.txt unless it sets another command tail before calling append.
  SignatureAppendTest() { setCommandTail("target.txt"); }
  void append(const std::string& path) {
    appendSignature(run().channels, run().commandLine, oneEntry(path), 1);
  }
};

struct CopyCase {
  const char* name;
  std::string signature;
  std::string copied;
};

class SignatureCopyTest : public SignatureAppendTest,
                          public ::testing::WithParamInterface<CopyCase> {};

// Besides the target's bytes, the signature file must stay exactly as written, and no channel may
// remain open in the run's table.
TEST_P(SignatureCopyTest, CopiesTheSignatureLinesWithCrLf) {
  writeFile("target.txt", "Old text\r\n");
  writeFile("sig.txt", GetParam().signature);
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), "Old text\r\n" + blockOf(GetParam().copied));
  EXPECT_EQ(readFile("sig.txt"), GetParam().signature);
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

// With "Regards", CR LF, "Ada", the unended Ada gains a CR LF. Everything from a Ctrl-Z on is
// dropped, "three" included. A lone CR between one and two becomes CR LF, while a lone LF inside a
// CR LF file stays within its line.
INSTANTIATE_TEST_SUITE_P(
    Signatures, SignatureCopyTest,
    ::testing::Values(
        CopyCase{"OneLine", "Regards\r\n", "Regards\r\n"},
        CopyCase{"NoFinalLineEnd", "Regards\r\nAda", "Regards\r\nAda\r\n"},
        CopyCase{"Empty", "", ""},
        CopyCase{"CtrlZAfterTheSecondLine", "one\r\ntwo\r\n\x1Athree\r\n", "one\r\ntwo\r\n"},
        CopyCase{"LoneCrEndsALine", "one\rtwo\r\n", "one\r\ntwo\r\n"},
        CopyCase{"LfStaysInsideALineOfACrLfFile", "one\r\ntwo\nthree\r\n", "one\r\ntwo\nthree\r\n"},
        CopyCase{"EmptyLinesStay", "\r\n\r\nx\r\n", "\r\n\r\nx\r\n"},
        CopyCase{"EightBitBytes", "caf\xE9 \x01\r\n", "caf\xE9 \x01\r\n"},
        CopyCase{"LongerThanOneBuffer",
                 std::string(300, 'a') + "\r\n" + std::string(200, 'b') + "\r\n",
                 std::string(300, 'a') + "\r\n" + std::string(200, 'b') + "\r\n"}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return param.param.name; });

struct LineEndCase {
  const char* name;
  std::optional<std::string> target;  ///< nothing: no target file yet
  std::string signature;
  std::string block;  ///< what the target gains
};

class BlockLineEndTest : public SignatureAppendTest,
                         public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(BlockLineEndTest, TheBlockEndsItsLinesAsTheFilesDo) {
  const LineEndCase& c = GetParam();
  // With no target given, nothing is written first, so the expected bytes are the block alone.
  if (c.target) writeFile("target.txt", *c.target);
  writeFile("sig.txt", c.signature);
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), c.target.value_or("") + c.block);
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

// LINE_END_REACH bytes without a line end. After "Hi\n" they push that LF beyond the reach
// searched back from the target's end, so the target counts as having no line end and the
// signature's line end decides.
const std::string FAR_BACK = std::string(LINE_END_REACH, 'x');

// blockOf builds the block with CR LF, and withLf marks the cases where LF is chosen. In
// UnendedTargetLoneCrSignature, the lone CR after Ada picks CR LF, so the LF after L stays inside
// the second line, which then gains CR LF. In NewTargetCtrlZBeforeAnyLineEnd only Ada is kept, and
// since no line end was seen the block uses CR LF.
INSTANTIATE_TEST_SUITE_P(
    Files, BlockLineEndTest,
    ::testing::Values(
        // The target's last line end decides.
        LineEndCase{"LfTargetCrLfSignature", "Hi\n", "Ada\r\nLovelace\r\n",
                    withLf(blockOf("Ada\r\nLovelace\r\n"))},
        LineEndCase{"LfTargetLfSignature", "Hi\n", "-- \nAda\n", withLf(blockOf("-- \r\nAda\r\n"))},
        LineEndCase{"CrLfTargetLfSignature", "Hi\r\n", "-- \nAda\n", blockOf("-- \r\nAda\r\n")},
        LineEndCase{"CrLfTargetCrLfSignature", "Hi\r\n", "Ada\r\n", blockOf("Ada\r\n")},
        LineEndCase{"LoneCrTargetLfSignature", "Hi\r", "Ada\n", blockOf("Ada\r\n")},
        LineEndCase{"LfTargetWithAnUnendedLastLine", "Hi\nthere", "Ada\r\n",
                    withLf(blockOf("Ada\r\n"))},
        LineEndCase{"CrLfTargetWithAnUnendedLastLine", "Hi\r\nthere", "Ada\n", blockOf("Ada\r\n")},
        LineEndCase{"LfTargetEmptySignature", "Hi\n", "", withLf(blockOf(""))},
        // A target without a line end near its end takes the signature's.
        LineEndCase{"NewTargetLfSignature", std::nullopt, "-- \nAda\n",
                    withLf(blockOf("-- \r\nAda\r\n"))},
        LineEndCase{"NewTargetCrLfSignature", std::nullopt, "-- \r\nAda\r\n",
                    blockOf("-- \r\nAda\r\n")},
        LineEndCase{"EmptyTargetLfSignature", "", "Ada\n", withLf(blockOf("Ada\r\n"))},
        LineEndCase{"UnendedTargetLfSignature", "Hi", "Ada\n", withLf(blockOf("Ada\r\n"))},
        LineEndCase{"UnendedTargetLoneCrSignature", "Hi", "Ada\rL\n", blockOf("Ada\r\nL\n\r\n")},
        LineEndCase{"LfOnlyBeyondTheReachLfSignature", "Hi\n" + FAR_BACK, "Ada\n",
                    withLf(blockOf("Ada\r\n"))},
        LineEndCase{"LfOnlyBeyondTheReachCrLfSignature", "Hi\n" + FAR_BACK, "Ada\r\n",
                    blockOf("Ada\r\n")},
        // Neither has a line end: CR LF.
        LineEndCase{"NewTargetEmptySignature", std::nullopt, "", blockOf("")},
        LineEndCase{"NewTargetUnendedSignature", std::nullopt, "Ada", blockOf("Ada\r\n")},
        LineEndCase{"NewTargetCtrlZBeforeAnyLineEnd", std::nullopt, "Ada\x1A\nL\n",
                    blockOf("Ada\r\n")},
        // An LF signature: CR LF and a lone CR end its lines too; Ctrl-Z ends it.
        LineEndCase{"LfSignatureWithOtherLineEnds", std::nullopt, "a\nb\r\nc\rd\n\ne",
                    withLf(blockOf("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"))},
        LineEndCase{"LfSignatureWithCtrlZ", std::nullopt,
                    "a\nb\n\x1A"
                    "c\n",
                    withLf(blockOf("a\r\nb\r\n"))},
        LineEndCase{"LfSignatureStartingWithAnEmptyLine", std::nullopt, "\nAda\n",
                    withLf(blockOf("\r\nAda\r\n"))}),
    [](const ::testing::TestParamInfo<LineEndCase>& param) { return param.param.name; });

TEST_F(SignatureAppendTest, AMissingTargetIsCreatedHoldingJustTheBlock) {
  writeFile("sig.txt", "S\r\n");
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), blockOf("S\r\n"));
}

// No line end is inserted first, so the block's separator continues the line "unfinished".
TEST_F(SignatureAppendTest, ATargetWithoutALineEndHasTheSeparatorContinueItsLastLine) {
  writeFile("target.txt", "unfinished");
  writeFile("sig.txt", "S\r\n");
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), "unfinished" + blockOf("S\r\n"));
}

// The run error is kept as 53 while the block still goes out, without lines.
TEST_F(SignatureAppendTest, AMissingSignatureFileGivesTheBlockWithoutLines) {
  append("absent.sig");
  EXPECT_EQ(readFile("target.txt"), blockOf(""));
  EXPECT_EQ(run().failures.runError, 53);
}

TEST_F(SignatureAppendTest, AnEmptyPathGivesTheBlockWithoutLines) {
  append("");
  EXPECT_EQ(readFile("target.txt"), blockOf(""));
}

// The target named as its own signature contributes no lines, so a bare block follows the existing
// body.
TEST_F(SignatureAppendTest, TheTargetAsItsOwnSignatureGetsTheBlockWithoutLines) {
  writeFile("target.txt", "Body\r\n");
  append("target.txt");
  EXPECT_EQ(readFile("target.txt"), "Body\r\n" + blockOf(""));
}

// Neither the directory nor the target is created, and the failed open leaves no channel in the
// table.
TEST_F(SignatureAppendTest, ATargetInAMissingDirectoryIsNotCreated) {
  setCommandTail("no-such-dir/target.txt");
  writeFile("sig.txt", "S\r\n");
  append("sig.txt");
  EXPECT_FALSE(fileExists("no-such-dir"));
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

}  // namespace
}  // namespace kestrune
