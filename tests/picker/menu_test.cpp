/*
 * Draws the signature menu on the in-memory console and reads back its rows, cursor and cell
 * attributes. It also types replies to check which number selectSignature returns. showMenuOnly
 * queues no keys, so the menu is fully drawn and the read for the reply then throws KeysExhausted,
 * leaving the screen as drawn. select queues the typed text first and returns the selection.
 * Tables come from tableOf, which fills only the descriptions.
 */
#include "picker/menu.h"

#include <string>
#include <vector>

#include "console/screen_output.h"
#include "picker/picker_fixture.h"
#include "picker/picker_flow.h"
#include "picker/signature_list.h"

namespace kestrune {
namespace {

using platform::Coord;
using testing::KeysExhausted;
using testing::picture;

// Both arrays get count + 1 slots because entries are stored from index 1. Slot 0 stays empty, and
// paths are created but never filled, since these tests only draw and select.
SignatureTable tableOf(const std::vector<std::string>& descriptions) {
  SignatureTable table;
  table.count = static_cast<std::int16_t>(descriptions.size());
  table.descriptions.create(descriptions.size() + 1);
  table.paths.create(descriptions.size() + 1);
  for (std::size_t i = 0; i < descriptions.size(); ++i)
    table.descriptions.assign(i + 1, descriptions[i]);
  return table;
}

/// The row of entry `number`: the number from column 15, its description
/// from column 28.
std::string entryRow(int number, const std::string& description) {
  const std::string digits = std::to_string(number);
  // The number zone is 13 columns wide, so the description starts at column 28; entry 10 gives 15
  // blanks, "10", then 11 blanks.
  return std::string(15, ' ') + digits + std::string(13 - digits.size(), ' ') + description;
}

class MenuTest : public testing::PickerTest {
 protected:
  MenuTest() { setColor(run().screen, 0, 15, 1); }
  void showMenuOnly(const SignatureTable& table) {
    // With no key queued, the first read for the reply throws after the whole menu is on screen.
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
  // The six banner rows start at row 0, so the menu text begins on row 6 and the prompt lands on
  // row 15. The cursor is left one blank after the 26-character prompt, at column 27.
  EXPECT_EQ(rows(6, 10), picture({
                             "",
                             "Select a signature file:",
                             "",
                             "               #            Description",
                             "              ---           ------------------------------",
                             "               1            Short and plain",
                             "               2            Work",
                             "               3            Quote",
                             "",
                             "Selection (Enter = Abort):",
                         }));
  EXPECT_EQ(console().cursor(), (Coord{27, 15}));
  EXPECT_EQ(console().cell(0, 20).attributes, 0x1F);
}

TEST_F(MenuTest, EntryNumbersStandLeftAlignedInTheirZone) {
  std::vector<std::string> descriptions(12, "d");
  showMenuOnly(tableOf(descriptions));
  // Entry rows start at row 11, so entries 9 and 10 sit on rows 19 and 20, with 10 starting in the
  // same column as 9.
  EXPECT_EQ(rows(11 + 8, 2), picture({
                                 "               9            d",
                                 "               10           d",
                             }));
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
  // 28 + 52 = 80 fills row 11 to the right edge, so the next entry starts on row 13 instead of 12.
  EXPECT_EQ(console().rowText(11).substr(28), std::string(52, 'x'));
  EXPECT_EQ(rows(12, 2), picture({"", "               2            next"}));
}

TEST_F(MenuTest, ALongDescriptionContinuesAtTheStartOfTheNextRow) {
  showMenuOnly(tableOf({std::string(52, 'x') + "tail"}));
  // The four characters past column 80 wrap onto row 12, and the blank row and the prompt follow
  // beneath them.
  EXPECT_EQ(rows(12, 3), picture({"tail", "", "Selection (Enter = Abort):"}));
}

TEST_F(MenuTest, AMenuTallerThanTheBufferScrollsTheBannerAway) {
  std::vector<std::string> descriptions;
  for (int i = 1; i <= 30; ++i)
    descriptions.push_back(std::string("Signature ").append(std::to_string(i)));
  showMenuOnly(tableOf(descriptions));
  // 11 rows above the entries, 30 entries, a blank row and the prompt: 43
  // rows on 25, so the first 18 rows scrolled away.
  std::vector<std::string> expected;
  // After 18 rows scroll away, row 0 holds menu row 18; entries begin at menu row 11, so that row
  // is entry 8.
  for (int entry = 8; entry <= 30; ++entry)
    expected.push_back(entryRow(entry, "Signature " + std::to_string(entry)));
  expected.insert(expected.end(), {"", "Selection (Enter = Abort):"});
  EXPECT_EQ(rows(0, 25), picture(expected));
  // Row 24 is the prompt row, so rows that scrolled in keep the same attribute.
  EXPECT_EQ(console().cell(5, 24).attributes, 0x1F);
}

TEST_F(MenuTest, TheLargestMenuDrawsEveryRow) {
  // 32767 is the largest count an int16_t holds.
  std::vector<std::string> descriptions(32767, "same");
  descriptions.back() = "last";
  showMenuOnly(tableOf(descriptions));
  EXPECT_EQ(rows(21, 4), picture({
                             "               32766        same",
                             "               32767        last",
                             "",
                             "Selection (Enter = Abort):",
                         }));
}

TEST_F(MenuTest, ANegativeCountDrawsNoEntryRows) {
  SignatureTable table;
  // No slots are created and the count is negative, so the blank row and the prompt come straight
  // after the header.
  table.count = -3;
  showMenuOnly(table);
  EXPECT_EQ(rows(11, 2), picture({"", "Selection (Enter = Abort):"}));
}

}  // namespace
}  // namespace kestrune
