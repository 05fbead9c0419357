/*
 * Follows the way from the program's arguments to the settings of a job. requestOf picks out help
 * and version, commandTail joins the arguments into one string, readCommandLine turns that and the
 * environment into JobSettings while it prints its lines, and lineBreakingSetting looks over the
 * result. Most tests enter at one stage, so tails are often written out as commandTail would give
 * them. What is printed is read back from the Console's rows or, when redirected, from the bytes
 * that NoDisplay gathers.
 */
#include "bandjobs/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bandjobs {
namespace {

// Drops screen updates and the bell, as the tests ask the Console itself for its rows; redirected
// bytes are collected for comparison.
class NoDisplay : public ConsoleOutput {
 public:
  void refresh(const Console&) override {}
  void bell() override {}
  void writeStandardOutput(std::string_view bytes) override { standardOutput += bytes; }
  std::string standardOutput;
};

// rowText gives a row in its full width, so expected texts are filled up with blanks. Text longer
// than a row would be cut here.
std::string padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// The lambda keeps its own copy of the map, so a lookup made from a temporary stays valid. An
// unset variable reads as an empty string.
EnvironmentLookup environmentOf(const std::map<std::string, std::string>& variables) {
  return [variables](const char* name) {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second;
  };
}

// The switch counts only if it is the sole argument and spelled exactly so, capitals and blanks
// included; whatever else is given goes to the job, where it may be meant for the renderer.
TEST(Request, OnlyALoneHelpOrVersionIsARequestOfItsOwn) {
  struct Case {
    std::vector<const char*> arguments;
    Request request;
  };
  const Case cases[] = {
      {{"bandjobs", "--help"}, Request::Usage},
      {{"bandjobs", "--version"}, Request::Version},
      {{"bandjobs"}, Request::Job},
      {{"bandjobs", "chess"}, Request::Job},
      {{"bandjobs", "chess", "--help"}, Request::Job},  // a switch of the renderer
      {{"bandjobs", "--help", "povray"}, Request::Job},
      {{"bandjobs", "--version", "--help"}, Request::Job},
      {{"bandjobs", "--HELP"}, Request::Job},
      {{"bandjobs", "-h"}, Request::Job},
      {{"bandjobs", "--help "}, Request::Job},
  };
  for (const Case& c : cases) {
    // Unlike a real argv, these vectors have no null pointer at the end, so requestOf must keep to
    // the count.
    EXPECT_EQ(requestOf(static_cast<int>(c.arguments.size()), c.arguments.data()), c.request)
        << c.arguments.back();
  }
}

TEST(Request, VersionLineIsTheProgramAndTheProjectVersion) {
  EXPECT_EQ(versionLine(), std::string("bandjobs ") + BANDFARM_VERSION + "\n");
}

// Blanks at the very front go, also the one an empty first argument would leave, while those
// inside or at the end stay. A CR drops the arguments after it as well. The byte 0xE9 shows that
// letters outside ASCII are not raised.
TEST(CommandTail, IsTheArgumentsJoinedByOneBlankRaisedToCapitals) {
  struct Case {
    std::vector<const char*> arguments;
    std::string tail;
  };
  const Case cases[] = {
      {{"bandjobs"}, ""},
      {{"bandjobs", "chess"}, "CHESS"},
      {{"bandjobs", "Chess.pov", "povray", "+W320"}, "CHESS.POV POVRAY +W320"},
      {{"bandjobs", "   Chess.POV   +D1  "}, "CHESS.POV   +D1  "},  // trailing blanks stay
      {{"bandjobs", "", "chess"}, "CHESS"},
      {{"bandjobs", "chess\rrest", "more"}, "CHESS"},  // the tail ends at the CR
      {{"bandjobs", "chess\tpovray"}, "CHESS\tPOVRAY"},
      {{"bandjobs", "caf\xE9"}, "CAF\xE9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commandTail(static_cast<int>(c.arguments.size()), c.arguments.data()), c.tail);
  }
}

struct SettingsCase {
  const char* name;
  std::string tail;  // as the command-tail reader gives it
  std::map<std::string, std::string> environment;
  std::string sceneName;
  std::string sceneBaseName;
  std::string switches;
  std::string glueDir;
  std::string sceneDir;
  std::string titleLine;  // as row 1 shows it, after "running "
};

class CommandLineTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(CommandLineTest, SettlesTheSettingsAndShowsTheTitleAndDirectoryLines) {
  const SettingsCase& c = GetParam();
  NoDisplay display;
  Console console(display, false);
  // Puts the cursor at the top of an empty screen, so that the title falls on row 1.
  console.clearScreen();
  const std::optional<JobSettings> settings =
      readCommandLine(console, c.tail, environmentOf(c.environment));
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->sceneName, c.sceneName);
  EXPECT_EQ(settings->sceneBaseName, c.sceneBaseName);
  EXPECT_EQ(settings->switches, c.switches);
  EXPECT_EQ(settings->glueDir, c.glueDir);
  EXPECT_EQ(settings->sceneDir, c.sceneDir);
  // The title adds .POV to the name as typed, so CHESS.POV shows as chess.pov.POV. In the tab case
  // 40 characters stand before the name and "chess" reaches 45; the tab goes on to 48, hence three
  // blanks.
  EXPECT_EQ(console.rowText(1), padded("BANDJOBS: Create batchfiles for running " + c.titleLine));
  EXPECT_EQ(console.rowText(2), padded(""));
  EXPECT_EQ(console.rowText(3), padded("Glue Directory = " + c.glueDir));
  EXPECT_EQ(console.rowText(4), padded("Scenefile Dirctory = " + c.sceneDir));
  EXPECT_EQ(console.rowText(5), padded(""));
  // The cursor is left at the start of the blank row below the directory lines.
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 1);
}

const char* const kDefaultSwitches = "POVRAY -p -a -v +d";

// The base name ends at the first dot, even one in a directory: c:\pov3.1\chess gives c:\pov3, and
// a leading dot gives nothing. The extension .pov is added only where the name has no dot at all.
// Text from the tail is lowered, while directories from the environment keep their case, lose the
// blanks around them and get a closing backslash unless empty or already ending in one.
const SettingsCase kSettingsCases[] = {
    {"BlanksAroundAndBetweenTheWords", "CHESS.POV   +D1  ", {}, "chess.pov", "chess", "+d1", "", "",
     "chess.pov.POV"},
    {"NameWithoutExtensionGetsPovAndTheDefaultSwitches", "CHESS", {}, "chess.pov", "chess",
     kDefaultSwitches, "", "", "chess.POV"},
    {"SwitchesArriveInLowerCase", "CHESS POVRAY +W640 +H480", {}, "chess.pov", "chess",
     "povray +w640 +h480", "", "", "chess.POV"},
    {"TabIsNoSeparator", "CHESS\tPOVRAY", {}, "chess\tpovray.pov", "chess\tpovray",
     kDefaultSwitches, "", "", "chess   povray.POV"},  // the tab acts on the screen
    {"LeadingDotGivesAnEmptyBaseName", "..\\SCENES\\CHESS", {}, "..\\scenes\\chess", "",
     kDefaultSwitches, "", "", "..\\scenes\\chess.POV"},
    {"DotInADirectoryPartOnly", "C:\\POV3.1\\CHESS", {}, "c:\\pov3.1\\chess", "c:\\pov3",
     kDefaultSwitches, "", "", "c:\\pov3.1\\chess.POV"},
    {"GlueWithBlanksAroundGetsItsBackslash", "CHESS", {{"GLUE", " c:\\glue "}}, "chess.pov",
     "chess", kDefaultSwitches, "c:\\glue\\", "", "chess.POV"},
    {"GlueAtTheRootStaysAsItIs", "CHESS", {{"GLUE", "c:\\"}, {"SCENE", "N:\\Scenes"}}, "chess.pov",
     "chess", kDefaultSwitches, "c:\\", "N:\\Scenes\\", "chess.POV"},
    {"BlankOnlyGlueLeavesItEmpty", "CHESS", {{"GLUE", "   "}, {"SCENE", "  "}}, "chess.pov",
     "chess", kDefaultSwitches, "", "", "chess.POV"},
    {"LowerCaseVariablesAreOtherVariables", "CHESS", {{"glue", "c:\\glue"}, {"scene", "d:\\"}},
     "chess.pov", "chess", kDefaultSwitches, "", "", "chess.POV"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineTest, testing::ValuesIn(kSettingsCases),
                         [](const testing::TestParamInfo<SettingsCase>& info) {
                           // The name becomes part of the test's name, so it may hold no blanks or
                           // punctuation.
                           return info.param.name;
                         });

// commandTail raises both spellings to the same capitals, so the case a user types cannot reach
// the settings.
TEST(CommandLine, CapitalsAndLowerCaseGiveTheSameSettings) {
  NoDisplay display;
  Console console(display, false);
  const char* const capitals[] = {"bandjobs", "CHESS", "+D1"};
  const char* const lower[] = {"bandjobs", "chess", "+d1"};
  const auto fromCapitals = readCommandLine(console, commandTail(3, capitals), environmentOf({}));
  const auto fromLower = readCommandLine(console, commandTail(3, lower), environmentOf({}));
  ASSERT_TRUE(fromCapitals && fromLower);
  EXPECT_EQ(fromCapitals->sceneName, fromLower->sceneName);
  EXPECT_EQ(fromCapitals->switches, fromLower->switches);
}

// A CR, LF or Ctrl-Z in a text that the batch lines repeat is refused; other control bytes
// (a tab, an escape) stay ordinary characters.
TEST(CommandLine, RefusesBytesThatWouldSplitABatchLine) {
  struct Case {
    std::string tail;
    std::map<std::string, std::string> environment;
    // Empty where the settings are accepted.
    std::optional<RunErrorCode> refusal;
  };
  // The scene name and both directories are refused with BadFileName, the switches with
  // IllegalFunctionCall. The literal "CH\x1a""ESS" is in two pieces because E is a hex digit and
  // would otherwise be read into the escape.
  const Case cases[] = {
      {"CHESS", {{"GLUE", "c:\\glue"}, {"SCENE", "d:\\pov"}}, std::nullopt},
      {"CHESS\tX\x1b[2J POVRAY\t+D", {{"GLUE", "a\tb"}}, std::nullopt},
      {"CH\nESS", {}, RunErrorCode::BadFileName},
      {"CH\x1a""ESS", {}, RunErrorCode::BadFileName},
      {"CHESS", {{"GLUE", "x\r\ndel *.*\r\n"}}, RunErrorCode::BadFileName},
      {"CHESS", {{"GLUE", "c:\\gl\x1aue"}}, RunErrorCode::BadFileName},
      {"CHESS", {{"SCENE", "x\r\ndel *.*\r\n"}}, RunErrorCode::BadFileName},
      {"CHESS", {{"SCENE", "d:\\pov\n"}}, RunErrorCode::BadFileName},
      {"CHESS POVRAY\nDEL *.*", {}, RunErrorCode::IllegalFunctionCall},
      {"CHESS POVRAY +D\x1a", {}, RunErrorCode::IllegalFunctionCall},
      // The scene name is looked at first.
      {"CH\nESS POVRAY\nDEL", {}, RunErrorCode::BadFileName},
  };
  for (const Case& c : cases) {
    NoDisplay display;
    Console console(display, false);
    const auto settings = readCommandLine(console, c.tail, environmentOf(c.environment));
    // readCommandLine lets these bytes through; the refusal comes from lineBreakingSetting alone,
    // so a caller has to ask it before writing batch lines.
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(lineBreakingSetting(*settings), c.refusal) << testing::PrintToString(c.tail);
  }
}

const char* const kUsageRows[] = {
    "BANDJOBS creates batchfiles for running a POV-Ray script on multiple",
    "computers.",
    "USAGE: BANDJOBS scenefile[.pov] [switches string]",
    "       Default switches are : POVRAY -p -a -v +d0",
    "To specify where to send the output files, SET GLUE=directory.",
    "To specify where to get the data file, SET SCENE=directory.",
};

// GLUE is set here to show that an empty tail gives neither settings nor directory lines, whatever
// the environment holds.
TEST(CommandLine, EmptyOrBlankTailShowsTheUsageScreen) {
  for (const char* tail : {"", "     "}) {
    NoDisplay display;
    Console console(display, false);
    console.clearScreen();
    EXPECT_FALSE(readCommandLine(console, tail, environmentOf({{"GLUE", "c:\\glue"}})).has_value());
    // Screen rows count from 1, the table from 0.
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(console.rowText(row), padded(kUsageRows[row - 1]));
    EXPECT_EQ(console.rowText(7), padded(""));
    EXPECT_EQ(console.cursorRow(), 7);
  }
}

// The blank rows that the screen has after the title and the directories do not appear in
// redirected output. An unset GLUE still gets its line, with nothing after the equals sign.
TEST(CommandLine, RedirectedTitleAndDirectoryLinesEndInCrLf) {
  NoDisplay display;
  Console console(display, true);
  console.clearScreen();
  readCommandLine(console, "CHESS", environmentOf({{"SCENE", "d:\\pov"}}));
  EXPECT_EQ(display.standardOutput,
            "BANDJOBS: Create batchfiles for running chess.POV\r\n"
            "Glue Directory = \r\n"
            "Scenefile Dirctory = d:\\pov\\\r\n");
}

}  // namespace
}  // namespace bandjobs
