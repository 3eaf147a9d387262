/*
 * Checks how a typed reply is split into comma-separated fields. Blanks around a field are
 * dropped, and a leading double quote protects commas up to the next quote. Whatever follows that
 * closing quote, up to the next comma, is discarded. Fields are counted from 1, and a field number
 * outside the text gives an empty string. The last test passes firstField into parseNumber, which
 * is the path a menu reply takes to become a selection.
 */
#include "numtext/reply_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numtext/number_parse.h"

namespace kestrune {
namespace {

// One expectation: field `fieldNumber` of `text`, counted from 1, must equal `field`.
struct FieldCase {
  std::string text;
  int fieldNumber;
  std::string field;
};

// Checks every case, naming the field number and the text in the failure message so that the
// failing row can be found.
void expectFields(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    EXPECT_EQ(commaField(c.text, c.fieldNumber), c.field)
        << "field " << c.fieldNumber << " of [" << c.text << "]";
  }
}

TEST(FirstField, RepliesAsTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3", "3"},           {"  3  ", "3"},     {" 3 , 4", "3"},    {"1,2", "1"},
      {"3 4", "3 4"},       {",5", ""},         {"", ""},           {"    ", ""},
      {"\"2\"", "2"},       {"\" 2 \"", " 2 "}, {"\"1,2\"", "1,2"}, {"\"12", "12"},
      {"\"1\"x,5", "1"},    {"  \"7\"", "7"},   {"\"\"", ""},       {"\"", ""},
      {"\t3 ", "\t3"},       // only blanks are skipped and trimmed
      {"3\"4\"", "3\"4\""},  // a quote inside a field is an ordinary byte
  };
  // Each reply is checked twice, so firstField and commaField(reply, 1) must agree on every case.
  for (const auto& [reply, field] : cases) {
    EXPECT_EQ(firstField(reply), field) << "reply [" << reply << "]";
    EXPECT_EQ(commaField(reply, 1), field) << "reply [" << reply << "]";
  }
}

TEST(CommaField, OtherFieldNumbers) {
  // Empty fields, field numbers 0 and -1, and numbers past the last field all give the empty
  // string. The case "1,,3" at field 3 shows that an empty field still counts. An unclosed quote
  // takes the rest of the text, so a comma inside it starts no new field.
  expectFields({
      {"1,2", 2, "2"},
      {"\"a,b\",c", 2, "c"},
      {"\"a,b\",c", 1, "a,b"},
      {"1", 2, ""},
      {"1,", 2, ""},
      {"1, ", 2, ""},
      {"1,,3", 2, ""},
      {"1,,3", 3, "3"},
      {"1,2", 0, ""},
      {"1,2", -1, ""},
      {"1,2", 3, ""},
      {" a , b , c ", 3, "c"},
      {"a,\"b\",c", 2, "b"},
      {"a,\"b\"junk,c", 3, "c"},
      {"a,\"b\"junk,c", 2, "b"},
      {"\"a\"x\"y,z\",q", 2, "z\""},  // after the closing quote the next comma counts
      {"\"unclosed,2", 2, ""},
      {"a,\"unclosed", 2, "unclosed"},
      {"\"a\" ,\"b\"", 2, "b"},
  });
}

TEST(CommaField, AnyBytesPassThrough) {
  // The length 6 is given so that the leading zero byte stays in the string; fields are cut on raw
  // bytes, with no text decoding.
  const std::string text("\x00\xff,\x80 x", 6);
  EXPECT_EQ(commaField(text, 1), std::string("\x00\xff", 2));
  EXPECT_EQ(commaField(text, 2), "\x80 x");
}

TEST(CommaField, FirstFieldThenParseGivesTheSelection) {
  // As the results show, parseNumber keeps the leading number of the field: "3 4" gives 3, and the
  // empty first field of ",5" gives 0.
  EXPECT_EQ(parseNumber(firstField(" 3 , 4")), 3);
  EXPECT_EQ(parseNumber(firstField("\" 2 \"")), 2);
  EXPECT_EQ(parseNumber(firstField("\"1,2\"")), 1);
  EXPECT_EQ(parseNumber(firstField("3 4")), 3);
  EXPECT_EQ(parseNumber(firstField(",5")), 0);
}

}  // namespace
}  // namespace kestrune
