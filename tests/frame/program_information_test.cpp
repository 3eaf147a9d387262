/*
 * Checks that informationAskedFor returns the usage or version text only when the whole tail is
 * exactly "--help" or "--version", or in the Windows style "/?", and returns an empty view
 * otherwise. It then checks the texts themselves: the usage's first line and the parts it must
 * mention, that every line is shorter than 80 columns and ends in LF, and that the version text is
 * a single line that starts with the program name.
 */
#include "frame/program_information.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

using platform::CommandLineStyle;

struct AskCase {
  const char* name;
  std::string commandLine;
  CommandLineStyle style;
  std::string_view asked;  ///< empty: the tail names the target
};

class InformationAskedTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(InformationAskedTest, OnlyAnExactTailAsksForIt) {
  const AskCase& c = GetParam();
  EXPECT_EQ(informationAskedFor(c.commandLine, c.style), c.asked);
}

constexpr CommandLineStyle POSIX = CommandLineStyle::posix;
constexpr CommandLineStyle WINDOWS = CommandLineStyle::windows;

// In the POSIX style the whole string is the tail and "/?" is just a path. In the Windows style
// the program name, quoted or not, and the blanks after it are skipped first. A quoted or
// trailing-blank tail asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, InformationAskedTest,
    ::testing::Values(
        AskCase{"Help", "--help", POSIX, USAGE_TEXT},
        AskCase{"Version", "--version", POSIX, VERSION_TEXT},
        AskCase{"AFileNamedHelp", "./--help", POSIX, ""},
        AskCase{"HelpWithATrailingBlank", "--help ", POSIX, ""},
        AskCase{"HelpAndAFile", "--help notes.txt", POSIX, ""},
        AskCase{"AFileAndHelp", "notes.txt --help", POSIX, ""},
        AskCase{"OtherCase", "--Help", POSIX, ""}, AskCase{"ShortForm", "-h", POSIX, ""},
        AskCase{"ShortVersion", "-V", POSIX, ""},
        AskCase{"SlashQuestionIsAPosixPath", "/?", POSIX, ""}, AskCase{"NoTail", "", POSIX, ""},
        AskCase{"WindowsHelp", "kestrune --help", WINDOWS, USAGE_TEXT},
        AskCase{"WindowsSlashQuestion", "kestrune /?", WINDOWS, USAGE_TEXT},
        AskCase{"WindowsBlanksBefore", "kestrune.exe   /?", WINDOWS, USAGE_TEXT},
        AskCase{"WindowsQuotedProgram", "\"C:\\Program Files\\kestrune.exe\" --version", WINDOWS,
                VERSION_TEXT},
        AskCase{"WindowsTrailingBlank", "kestrune --version ", WINDOWS, ""},
        AskCase{"WindowsQuotedTail", "kestrune \"--help\"", WINDOWS, ""},
        AskCase{"WindowsAFileNamedHelp", "kestrune .\\--help", WINDOWS, ""},
        AskCase{"WindowsSlashQuestionAndMore", "kestrune /? x", WINDOWS, ""},
        AskCase{"WindowsProgramAlone", "kestrune", WINDOWS, ""}),
    [](const ::testing::TestParamInfo<AskCase>& param) { return param.param.name; });

TEST(InformationTextTest, TheUsageSaysHowToStartTheProgramAndWhereToReadMore) {
  EXPECT_EQ(USAGE_TEXT.substr(0, USAGE_TEXT.find('\n')), "Usage: kestrune FILE");
  for (const char* part : {"kest.cfg", "Exit status: 0", "--version", "./--help", "man kestrune"})
    EXPECT_NE(USAGE_TEXT.find(part), std::string_view::npos) << part;
  EXPECT_EQ(USAGE_TEXT.back(), '\n');
}

TEST(InformationTextTest, EveryLineFitsAnEightyColumnTerminal) {
  for (const std::string_view text : {USAGE_TEXT, VERSION_TEXT}) {
    std::size_t start = 0;
    // Each line runs from start to the next LF, so its length end - start leaves out the LF
    // itself.
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         start = end + 1, end = text.find('\n', start))
      EXPECT_LT(end - start, 80U) << text.substr(start, end - start);
    // After the loop, start sits just past the last LF found, so it equals the size only when the
    // text ends in LF: "a\nb" leaves start 2 against size 3.
    EXPECT_EQ(start, text.size()) << "the last line ends in LF";
  }
}

TEST(InformationTextTest, TheVersionIsOneLineNamingTheProgram) {
  EXPECT_EQ(VERSION_TEXT.substr(0, 9), "kestrune ");
  // The first LF is the last character, so the text is exactly one line.
  EXPECT_EQ(VERSION_TEXT.find('\n'), VERSION_TEXT.size() - 1);
  // The text is more than the nine characters "kestrune " plus its LF, so something follows the
  // name.
  EXPECT_GT(VERSION_TEXT.size(), 10U);
}

}  // namespace
}  // namespace kestrune
