/*
 * Checks how typed names become file names and how the arguments split into one output and its
 * inputs. The extension rule is run as a table of cases, and readCommandLine is then checked to
 * apply it to the inputs, leaving the output as typed.
 */
#include "bandcat/file_names.h"

#include <gtest/gtest.h>

namespace bandcat {
namespace {

// The name labels the case in the test's name, where GoogleTest takes letters, digits and
// underscores but no dots or slashes.
struct ExtensionCase {
  const char* name;
  const char* typed;
  const char* completed;
};

class DefaultExtension : public ::testing::TestWithParam<ExtensionCase> {};

// A dot anywhere in the typed text counts, even in a directory: "../part1" stays as it is, while
// "glue/part1" becomes "glue/part1.TGA".
TEST_P(DefaultExtension, AppendsOnlyWithoutADot) {
  EXPECT_EQ(addDefaultExtension(GetParam().typed), GetParam().completed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DefaultExtension,
    ::testing::Values(ExtensionCase{"LowerCaseName", "chess", "chess.TGA"},
                      ExtensionCase{"CapitalName", "PART1", "PART1.TGA"},
                      ExtensionCase{"OwnExtension", "part1.tga", "part1.tga"},
                      ExtensionCase{"OtherExtension", "scene.pic", "scene.pic"},
                      ExtensionCase{"TrailingDot", "PART1.", "PART1."},
                      ExtensionCase{"DotInParentPrefixOnly", "../part1", "../part1"},
                      ExtensionCase{"DirectoryWithoutDot", "glue/part1", "glue/part1.TGA"},
                      ExtensionCase{"EmptyName", "", ".TGA"}),
    [](const auto& info) { return info.param.name; });

// The arguments here come without the program's name, so a single one is the output and leaves
// nothing to glue.
TEST(ReadCommandLine, NeedsAnOutputAndAnInputName) {
  EXPECT_FALSE(readCommandLine({}));
  const std::vector<std::string> outputOnly{"chess"};
  EXPECT_FALSE(readCommandLine(outputOnly));
}

// The flag beside an input records that ".TGA" was added, which copyBand needs for its search
// without regard to case. The first input is also kept as typed for the message about a missing
// first band.
TEST(ReadCommandLine, CompletesInputsButKeepsTheOutputAsTyped) {
  const std::vector<std::string> arguments{"chess", "part1", "part2.tga", "PART3"};
  const auto line = readCommandLine(arguments);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->outputName, "chess");
  EXPECT_EQ(line->firstInputAsTyped, "part1");
  EXPECT_EQ(line->inputs, (std::vector<InputName>{
                              {"part1.TGA", true}, {"part2.tga", false}, {"PART3.TGA", true}}));
}

TEST(ReadCommandLine, TakesAnyNumberOfLongNames) {
  std::vector<std::string> arguments{"out"};
  for (int i = 0; i < 40; ++i) arguments.push_back(std::string(200, 'a') + std::to_string(i));
  const auto line = readCommandLine(arguments);
  ASSERT_TRUE(line);
  ASSERT_EQ(line->inputs.size(), 40u);
  EXPECT_EQ(line->inputs.back().name, std::string(200, 'a') + "39.TGA");
}

}  // namespace
}  // namespace bandcat
