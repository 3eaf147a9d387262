#include "picker/signature_append.h"

#include <string>

#include "picker/picker_fixture.h"
#include "picker/signature_list.h"

namespace kestrune {
namespace {

using testing::blockOf;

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

TEST_P(SignatureCopyTest, CopiesTheSignatureLinesWithCrLf) {
  writeFile("target.txt", "Old text\r\n");
  writeFile("sig.txt", GetParam().signature);
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), "Old text\r\n" + blockOf(GetParam().copied));
  EXPECT_EQ(readFile("sig.txt"), GetParam().signature);
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, SignatureCopyTest,
    ::testing::Values(CopyCase{"OneLine", "Regards\r\n", "Regards\r\n"},
                      CopyCase{"NoFinalLineEnd", "Regards\r\nAda", "Regards\r\nAda\r\n"},
                      CopyCase{"Empty", "", ""},
                      CopyCase{"CtrlZAfterTheSecondLine", "one\r\ntwo\r\n\x1Athree\r\n",
                               "one\r\ntwo\r\n"},
                      CopyCase{"LoneCrEndsALine", "one\rtwo\r\n", "one\r\ntwo\r\n"},
                      CopyCase{"LfStaysInsideTheLine", "one\ntwo\r\n", "one\ntwo\r\n"},
                      CopyCase{"EmptyLinesStay", "\r\n\r\nx\r\n", "\r\n\r\nx\r\n"},
                      CopyCase{"EightBitBytes", "caf\xE9 \x01\r\n", "caf\xE9 \x01\r\n"},
                      CopyCase{"LongerThanOneBuffer",
                               std::string(300, 'a') + "\r\n" + std::string(200, 'b') + "\r\n",
                               std::string(300, 'a') + "\r\n" + std::string(200, 'b') + "\r\n"}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return param.param.name; });

TEST_F(SignatureAppendTest, AMissingTargetIsCreatedHoldingJustTheBlock) {
  writeFile("sig.txt", "S\r\n");
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), blockOf("S\r\n"));
}

TEST_F(SignatureAppendTest, ATargetWithoutALineEndHasTheSeparatorContinueItsLastLine) {
  writeFile("target.txt", "unfinished");
  writeFile("sig.txt", "S\r\n");
  append("sig.txt");
  EXPECT_EQ(readFile("target.txt"), "unfinished" + blockOf("S\r\n"));
}

TEST_F(SignatureAppendTest, AMissingSignatureFileGivesTheBlockWithoutLines) {
  append("absent.sig");
  EXPECT_EQ(readFile("target.txt"), blockOf(""));
  EXPECT_EQ(run().failures.runError, 53);
}

TEST_F(SignatureAppendTest, AnEmptyPathGivesTheBlockWithoutLines) {
  append("");
  EXPECT_EQ(readFile("target.txt"), blockOf(""));
}

TEST_F(SignatureAppendTest, TheTargetAsItsOwnSignatureGetsTheBlockWithoutLines) {
  writeFile("target.txt", "Body\r\n");
  append("target.txt");
  EXPECT_EQ(readFile("target.txt"), "Body\r\n" + blockOf(""));
}

TEST_F(SignatureAppendTest, ATargetInAMissingDirectoryIsNotCreated) {
  setCommandTail("no-such-dir/target.txt");
  writeFile("sig.txt", "S\r\n");
  append("sig.txt");
  EXPECT_FALSE(fileExists("no-such-dir"));
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

}  // namespace
}  // namespace kestrune
