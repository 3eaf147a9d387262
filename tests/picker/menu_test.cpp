#include "picker/menu.h"

#include <string>

#include "console/screen_output.h"
#include "picker/picker_fixture.h"
#include "picker/picker_flow.h"
#include "picker/signature_list.h"

namespace kestrune {
namespace {

using platform::Coord;
using testing::KeysExhausted;

SignatureTable tableOf(const std::vector<std::string>& descriptions) {
  SignatureTable table;
  table.count = static_cast<std::int16_t>(descriptions.size());
  table.descriptions.create(descriptions.size() + 1);
  table.paths.create(descriptions.size() + 1);
  for (std::size_t i = 0; i < descriptions.size(); ++i)
    table.descriptions.assign(i + 1, descriptions[i]);
  return table;
}

class MenuTest : public testing::PickerTest {
 protected:
  MenuTest() { setColor(run().screen, 0, 15, 1); }
  void showMenuOnly(const SignatureTable& table) {
    EXPECT_THROW(selectSignature(run().screen, table), KeysExhausted);
  }
  std::int16_t select(const SignatureTable& table, const std::string& typed) {
    testing::typeText(console(), typed);
    return selectSignature(run().screen, table);
  }
};

TEST_F(MenuTest, ThreeEntriesRowByRow) {
  showMenuOnly(tableOf({"Short and plain", "Work", "Quote"}));
  expectBannerFrom(0);
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "Select a signature file:");
  EXPECT_EQ(row(8), "");
  EXPECT_EQ(row(9), "               #            Description");
  EXPECT_EQ(row(10), "              ---           ------------------------------");
  EXPECT_EQ(row(11), "               1            Short and plain");
  EXPECT_EQ(row(12), "               2            Work");
  EXPECT_EQ(row(13), "               3            Quote");
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(row(15), "Selection (Enter = Abort):");
  EXPECT_EQ(console().cursor(), (Coord{27, 15}));
  EXPECT_EQ(console().cell(0, 20).attributes, 0x1F);
}

TEST_F(MenuTest, EntryNumbersStandLeftAlignedInTheirZone) {
  std::vector<std::string> descriptions(12, "d");
  showMenuOnly(tableOf(descriptions));
  EXPECT_EQ(row(11 + 8), "               9            d");
  EXPECT_EQ(row(11 + 9), "               10           d");
}

struct ReplyCase {
  std::string typed;
  std::int16_t selection;
};

class MenuReplyTest : public MenuTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(MenuReplyTest, TheReplyBecomesTheSelection) {
  std::vector<std::string> descriptions(3, "entry");
  EXPECT_EQ(select(tableOf(descriptions), GetParam().typed + "\r"), GetParam().selection);
  // The reply's own line end and one more: two rows below the prompt.
  EXPECT_EQ(console().cursor(), (Coord{0, 17}));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MenuReplyTest,
    ::testing::Values(ReplyCase{"", 0}, ReplyCase{"2", 2}, ReplyCase{" 2 ", 2}, ReplyCase{"2,7", 2},
                      ReplyCase{"2.5", 2}, ReplyCase{"3.5", 4}, ReplyCase{"2.6", 3},
                      ReplyCase{"2abc", 2}, ReplyCase{"abc", 0}, ReplyCase{"0", 0},
                      ReplyCase{"-1", -1}, ReplyCase{"32768", -32768}, ReplyCase{"1e2", 100},
                      ReplyCase{"&H3", 3}, ReplyCase{"\"3\"", 3}, ReplyCase{",5", 0},
                      ReplyCase{"-0.4", 0}, ReplyCase{"0.5", 0}));

TEST_F(MenuTest, ADescriptionEndingAtTheRightEdgeIsFollowedByAnEmptyRow) {
  showMenuOnly(tableOf({std::string(52, 'x'), "next"}));
  EXPECT_EQ(console().rowText(11).substr(28), std::string(52, 'x'));
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(row(13), "               2            next");
}

TEST_F(MenuTest, ALongDescriptionContinuesAtTheStartOfTheNextRow) {
  showMenuOnly(tableOf({std::string(52, 'x') + "tail"}));
  EXPECT_EQ(row(12), "tail");
  EXPECT_EQ(row(13), "");
  EXPECT_EQ(row(14), "Selection (Enter = Abort):");
}

TEST_F(MenuTest, AMenuTallerThanTheBufferScrollsTheBannerAway) {
  std::vector<std::string> descriptions;
  for (int i = 1; i <= 30; ++i)
    descriptions.push_back(std::string("Signature ").append(std::to_string(i)));
  showMenuOnly(tableOf(descriptions));
  // 11 rows above the entries, 30 entries, a blank row and the prompt: 43
  // rows on 25, so the first 18 rows scrolled away.
  EXPECT_EQ(row(0), "               8            Signature 8");
  EXPECT_EQ(row(22), "               30           Signature 30");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), "Selection (Enter = Abort):");
  EXPECT_EQ(console().cell(5, 24).attributes, 0x1F);
}

TEST_F(MenuTest, TheLargestMenuDrawsEveryRow) {
  std::vector<std::string> descriptions(32767, "same");
  descriptions.back() = "last";
  showMenuOnly(tableOf(descriptions));
  EXPECT_EQ(row(22), "               32767        last");
  EXPECT_EQ(row(21), "               32766        same");
  EXPECT_EQ(row(24), "Selection (Enter = Abort):");
}

TEST_F(MenuTest, ANegativeCountDrawsNoEntryRows) {
  SignatureTable table;
  table.count = -3;
  showMenuOnly(table);
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(row(12), "Selection (Enter = Abort):");
}

}  // namespace
}  // namespace kestrune
