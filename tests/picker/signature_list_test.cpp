/*
 * Drives loadSignatureList on list files written into the fixture as kest.cfg. Each case checks
 * the 16-bit count read from the first line, the description and path tables filled from the line
 * pairs that follow, and that the list file is closed again. A parameterized suite covers how the
 * count is parsed and how line ends are chosen. Edge tests cover a missing file, negative and
 * wrapping counts, the largest count and the range namesAnEntry accepts. The TextTable tests check
 * the storage type on its own: each slot is written once in rising index order, unwritten slots
 * read empty, and a table with 16-bit offsets refuses bytes its offsets cannot reach.
 */
#include "picker/signature_list.h"

#include <string>
#include <vector>

#include "picker/picker_fixture.h"

namespace kestrune {
namespace {

struct ListCase {
  const char* name;
  // Written verbatim as kest.cfg, so its line ends and control bytes decide how it is split into
  // lines.
  std::string listFile;
  // Expected count as the loader keeps it, in 16 bits, so a case such as 65539 is stated as its
  // wrapped value.
  std::int16_t count;
  std::vector<std::string> descriptions;  // entries 1, 2, ... as far as given
  // Expected paths, numbered from 1 like the descriptions; each path is the line after its
  // description.
  std::vector<std::string> paths;
};

// Adds one ListCase per instance to the picker fixture, which supplies writeFile and run().
class SignatureListTest : public testing::PickerTest,
                          public ::testing::WithParamInterface<ListCase> {};

TEST_P(SignatureListTest, LoadsTheEntries) {
  const ListCase& c = GetParam();
  writeFile("kest.cfg", c.listFile);
  // The loader reads the list through the run's channels, so the file written just above is what
  // it sees.
  const SignatureTable table = loadSignatureList(run().channels);
  EXPECT_EQ(table.count, c.count);
  // ASSERT rather than EXPECT, because the loops below index into the tables and must not run past
  // one of the wrong size. Both tables hold count + 1 elements, since element 0 is a placeholder
  // and entries start at 1.
  ASSERT_EQ(table.descriptions.size(), static_cast<std::size_t>(c.count) + 1);
  ASSERT_EQ(table.paths.size(), table.descriptions.size());
  // Element 0 is never filled from the file.
  EXPECT_EQ(table.descriptions[0], "");
  // Only the entries a case lists are checked; cases whose file runs short list the empty entries
  // it leaves.
  for (std::size_t i = 0; i < c.descriptions.size(); ++i)
    EXPECT_EQ(table.descriptions[i + 1], c.descriptions[i]) << "entry " << i + 1;
  for (std::size_t i = 0; i < c.paths.size(); ++i)
    EXPECT_EQ(table.paths[i + 1], c.paths[i]) << "entry " << i + 1;
  // No channel may stay open once loading returns, whether it read every entry or stopped early.
  EXPECT_EQ(run().channels.table.open.size(), 0U);
}

// Worked examples: "2.5" gives 2 and "2.6" gives 3, so a half rounds to the even neighbour.
// "65539" keeps its low 16 bits, 65539 − 65536 = 3, so entries 2 and 3 stay empty. A Ctrl-Z byte
// ends the data and leaves the later entries empty. Whatever ends the first line decides whether a
// lone LF ends lines in the rest of the file or stays a byte of the text.
INSTANTIATE_TEST_SUITE_P(
    ListFiles, SignatureListTest,
    ::testing::Values(
        ListCase{"TwoEntries",
                 "2\r\nOne\r\none.sig\r\nTwo\r\ntwo.sig\r\n",
                 2,
                 {"One", "Two"},
                 {"one.sig", "two.sig"}},
        ListCase{"BlanksAroundTheCount",
                 "  2  \r\nOne\r\none.sig\r\nTwo\r\ntwo.sig\r\n",
                 2,
                 {"One", "Two"},
                 {"one.sig", "two.sig"}},
        ListCase{
            "HalfRoundsToEven", "2.5\r\nA\r\na\r\nB\r\nb\r\nC\r\nc\r\n", 2, {"A", "B"}, {"a", "b"}},
        ListCase{"AboveHalfRoundsUp",
                 "2.6\r\nA\r\na\r\nB\r\nb\r\nC\r\nc\r\n",
                 3,
                 {"A", "B", "C"},
                 {"a", "b", "c"}},
        ListCase{"ZeroCount", "0\r\nA\r\na\r\n", 0, {}, {}},
        ListCase{"EmptyFirstLine", "\r\nA\r\na\r\n", 0, {}, {}},
        ListCase{"WordAfterACommaBecomesTheFirstDescription",
                 "1,word\r\npath\r\nnext\r\n",
                 1,
                 {"word"},
                 {"path"}},
        ListCase{"WordAfterABlankBecomesTheFirstDescription",
                 "1 word\r\npath\r\nnext\r\n",
                 1,
                 {"word"},
                 {"path"}},
        ListCase{"ShortFileLeavesEmptyEntries",
                 "3\r\nA\r\na\r\nB\r\nb\r\n",
                 3,
                 {"A", "B", ""},
                 {"a", "b", ""}},
        ListCase{"LinesAfterTheLastEntryAreIgnored", "1\r\nA\r\na\r\nB\r\nb\r\n", 1, {"A"}, {"a"}},
        ListCase{"DescriptionsAndPathsKeepTheirBlanksAndTabs",
                 "1\r\n  A\tb  \r\n x.sig \r\n",
                 1,
                 {"  A\tb  "},
                 {" x.sig "}},
        ListCase{"CtrlZEndsTheData",
                 "2\r\nA\r\na\r\n\x1A"
                 "B\r\nb\r\n",
                 2,
                 {"A", ""},
                 {"a", ""}},
        ListCase{"CountKeepsTheLow16Bits", "65539\r\nA\r\na\r\n", 3, {"A", "", ""}, {"a", "", ""}},
        // A first line ended by a lone LF makes LF a line end of the whole
        // file; CR LF and a lone CR still end lines too.
        ListCase{"LfLineEnds",
                 "2\nShort and plain\nplain.sig\nWork\nwork.sig\n",
                 2,
                 {"Short and plain", "Work"},
                 {"plain.sig", "work.sig"}},
        ListCase{"LfLineEndsWithoutAFinalOne", "1\nA\na.sig", 1, {"A"}, {"a.sig"}},
        ListCase{"LfFileWithCrLfAndLoneCrLinesToo",
                 "3\nA\r\na.sig\rB\n\nC\r\r\nc.sig\n",
                 3,
                 {"A", "B", "C"},
                 {"a.sig", "", ""}},
        ListCase{"LfAfterBlanksBehindTheCount", "1  \nA\na.sig\n", 1, {"A"}, {"a.sig"}},
        ListCase{"LfAfterACountLineLongerThanABlock",
                 "1" + std::string(300, ' ') + "\nA\na.sig\n",
                 1,
                 {"A"},
                 {"a.sig"}},
        ListCase{"CrLfFileKeepsALoneLfInsideADescription",
                 "2\r\nA\nB\r\na.sig\r\nC\r\nc.sig\n\r\n",
                 2,
                 {"A\nB", "C"},
                 {"a.sig", "c.sig\n"}},
        ListCase{"LoneCrFirstKeepsLfAsAByte", "1\rA\nB\ra.sig\r", 1, {"A\nB"}, {"a.sig"}},
        // A Ctrl-Z before any line end: the count runs on across LF bytes as
        // in every file without LF line ends.
        ListCase{"CtrlZBeforeTheFirstLineEnd", "2\x1A\nA\na\n", 2, {"", ""}, {"", ""}},
        ListCase{"CommaAfterTheCountThenLf", "1,A\na.sig\n", 1, {"A"}, {"a.sig"}},
        ListCase{"ALongDescriptionIsLoadedWhole",
                 "1\r\n" + std::string(500, 'd') + "\r\np\r\n",
                 1,
                 {std::string(500, 'd')},
                 {"p"}}),
    [](const ::testing::TestParamInfo<ListCase>& param) { return param.param.name; });

// Plain picker fixture for cases that need their own setup or several loads.
class SignatureListEdgeTest : public testing::PickerTest {};

TEST_F(SignatureListEdgeTest, AMissingListFileGivesAnEmptyTable) {
  // No list file is written here, so the loader finds none.
  const SignatureTable table = loadSignatureList(run().channels);
  EXPECT_EQ(table.count, 0);
  // Even with nothing read, each table keeps its placeholder element 0.
  EXPECT_EQ(table.descriptions.size(), 1U);
  EXPECT_EQ(table.paths.size(), 1U);
  // The missing file shows only as the run's runError; the load itself still returns a table.
  EXPECT_EQ(run().failures.runError, 52);
}

TEST_F(SignatureListEdgeTest, ANegativeCountLeavesBothTablesWithoutElements) {
  // "40000" takes the same path as "-2", because in 16 bits it is 40000 − 65536 = −25536.
  for (const char* count : {"-2", "40000"}) {
    writeFile("kest.cfg", std::string(count) + "\r\nA\r\na\r\n");
    const SignatureTable table = loadSignatureList(run().channels);
    EXPECT_LT(table.count, 0) << count;
    // A negative count gives tables without even the placeholder element, and the run records
    // runError 9.
    EXPECT_TRUE(table.descriptions.empty());
    EXPECT_TRUE(table.paths.empty());
    EXPECT_EQ(run().failures.runError, 9);
    // namesAnEntry refuses every index on such a table, positive or negative.
    EXPECT_FALSE(namesAnEntry(table, 1));
    EXPECT_FALSE(namesAnEntry(table, -1));
  }
}

// Each load reads a file holding only its count line: 40000 − 65536 = −25536 and 70000 − 65536 =
// 4464.
TEST_F(SignatureListEdgeTest, CountsWrapAt16Bits) {
  writeFile("kest.cfg", "40000\r\n");
  EXPECT_EQ(loadSignatureList(run().channels).count, -25536);
  writeFile("kest.cfg", "70000\r\n");
  EXPECT_EQ(loadSignatureList(run().channels).count, 4464);
}

TEST_F(SignatureListEdgeTest, TheLargestCountReadsEveryEntry) {
  // 32767 is the largest count a signed 16-bit value holds.
  std::string list = "32767\r\n";
  for (int i = 1; i <= 32767; ++i)
    list += "Signature " + std::to_string(i) + "\r\n" + std::to_string(i) + ".sig\r\n";
  // A pair past the last entry, which the count leaves unread.
  list += "beyond\r\nbeyond.sig\r\n";
  writeFile("kest.cfg", list);
  const SignatureTable table = loadSignatureList(run().channels);
  // ASSERT, so the indexing below cannot run past a shorter table.
  ASSERT_EQ(table.count, 32767);
  EXPECT_EQ(table.descriptions[32767], "Signature 32767");
  EXPECT_EQ(table.paths[32767], "32767.sig");
  // Reading all 32767 pairs leaves runError at 0.
  EXPECT_EQ(run().failures.runError, 0);
}

// With count 2, only 1 and 2 name entries: 0 is the placeholder, 3 lies past the count, and −32768
// is the lowest 16-bit value.
TEST_F(SignatureListEdgeTest, NamesAnEntryOnlyForOneToCount) {
  writeFile("kest.cfg", "2\r\nA\r\na\r\nB\r\nb\r\n");
  const SignatureTable table = loadSignatureList(run().channels);
  EXPECT_FALSE(namesAnEntry(table, 0));
  EXPECT_TRUE(namesAnEntry(table, 1));
  EXPECT_TRUE(namesAnEntry(table, 2));
  EXPECT_FALSE(namesAnEntry(table, 3));
  EXPECT_FALSE(namesAnEntry(table, -32768));
}

TEST(TextTableTest, KeepsEveryTextWhateverItsLength) {
  // Short texts fill blocks and run over into new ones, one fills the rest
  // of its block exactly, long ones cover several blocks, and the elements
  // skipped stay empty.
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i)
    texts.emplace_back(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
  // One text far longer than the short ones.
  texts.emplace_back(200000, 'L');
  texts.emplace_back(1000, 'm');
  texts.emplace_back(65536 - 1000, 'M');
  texts.emplace_back(65536, 'N');
  // Nine bytes with a zero inside; reading back must return all nine, not stop at the zero.
  texts.emplace_back("with\0zero", 9);
  TextTable table;
  // 2n + 1 slots: text i goes to slot 2i + 2, so slot 0 and every odd slot stay unwritten and must
  // read empty.
  ASSERT_TRUE(table.create(2 * texts.size() + 1));
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_TRUE(table.assign(2 * i + 2, texts[i]));
  EXPECT_EQ(table.size(), 2 * texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(table[2 * i + 2], texts[i]) << i;
    ASSERT_EQ(table[2 * i + 1], "") << i;
  }
  EXPECT_EQ(table[0], "");
  // The test expects a read at index size() to give an empty text too.
  EXPECT_EQ(table[table.size()], "");
}

TEST(TextTableTest, RefusesOnlyWhatItsOffsetsCannotCount) {
  // The program's offsets are as wide as memory; a 16-bit table reaches the
  // end of its offsets with 64 KiB of texts. The bytes fill it to the very
  // last offset, one byte more is refused as a lack of memory, and nothing
  // wraps round to overwrite the texts before it.
  using NarrowTable = BasicTextTable<std::uint16_t, 256>;
  NarrowTable table;
  ASSERT_TRUE(table.create(260));
  // 255 texts of 256 bytes use 255 × 256 = 65280 bytes.
  for (std::size_t i = 1; i <= 255; ++i)
    ASSERT_TRUE(table.assign(i, std::string(256, static_cast<char>('a' + i % 26)))) << i;
  const std::string last(255, 'Z');
  // 65280 + 255 = 65535, the last offset a 16-bit value holds.
  ASSERT_TRUE(table.assign(256, last));
  // One byte more would need offset 65536, so it is refused.
  EXPECT_FALSE(table.assign(257, "!"));
  // An empty text needs no bytes, so slot 257 can still be written after the refused attempt.
  EXPECT_TRUE(table.assign(257, ""));
  // 300 bytes cannot fit either, and slot 258 stays empty.
  EXPECT_FALSE(table.assign(258, std::string(300, '!')));
  // Slot i holds 'a' + i % 26: slot 1 gives 'b', and slot 255 gives 255 % 26 = 21, which is 'v'.
  EXPECT_EQ(table[1], std::string(256, 'b'));
  EXPECT_EQ(table[255], std::string(256, 'v'));
  EXPECT_EQ(table[256], last);
  EXPECT_EQ(table[257], "");
  EXPECT_EQ(table[258], "");

  NarrowTable fresh;
  ASSERT_TRUE(fresh.create(2));
  // On an empty table, 65536 bytes exceed the last offset by one, while 65535 bytes fit exactly.
  EXPECT_FALSE(fresh.assign(1, std::string(65536, 'x')));
  EXPECT_TRUE(fresh.assign(1, std::string(65535, 'x')));
  EXPECT_EQ(fresh[1].size(), 65535U);
}

TEST(TextTableTest, IsWrittenOnceInOrder) {
  TextTable table;
  ASSERT_TRUE(table.create(4));
  EXPECT_EQ(table[2], "");
  ASSERT_TRUE(table.assign(2, "two"));
  // A slot already written cannot be written again.
  EXPECT_FALSE(table.assign(2, "again"));
  // Nor can a slot below the last one written.
  EXPECT_FALSE(table.assign(1, "one"));
  // Index 4 equals the size given to create and lies beyond the writable slots.
  EXPECT_FALSE(table.assign(4, "past the end"));
  EXPECT_EQ(table[1], "");
  EXPECT_EQ(table[2], "two");
  EXPECT_EQ(table[3], "");
  // create can be called again on a used table; created with 0, the table reports empty.
  ASSERT_TRUE(table.create(0));
  EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace kestrune
