/*
 * Checks the reading of DOS batch files at two levels: single lines through readBatchLine, and
 * whole files through readPartFile and readGlueFile. A line first gets a kind and its words; the
 * file readers then accept or refuse it by the kind of file and by what came before it. That is
 * why a del line is well formed in the first table and still refused in a part file in the second.
 * A whole file gives either its steps or a Failure with the full message. The last tests cover the
 * helpers that turn a flag name into a part number and match del patterns.
 */
#include "bandrun/batch_lines.h"

#include <gtest/gtest.h>

#include "bandrun/batch_files.h"

namespace bandrun {
namespace {

using Words = std::vector<std::string>;

// One line and what readBatchLine must make of it. The meaning of words depends on the kind, so a
// new row has to follow the layout of its kind.
struct LineCase {
  // This becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* name;
  const char* line;
  LineKind kind;
  // Anything but a render line has Renderer::none. For a render line, the first word decides:
  // povray, with or without a directory or .exe, gives dos, and bandrender gives bandrender.
  Renderer renderer;
  // A render line keeps its whole command, program included. A flag line gives the file name first
  // and then the echoed text, a wait line the flag and the label, and a bandcat or hook line just
  // the arguments behind the program's name.
  Words words;
};

// Every line kind that bandjobs writes, the same lines as a user may edit them, and lines that
// no batch file of a job holds.
const LineCase kLines[] = {
    // The part batch files.
    {"Remark", "rem part1.bat", LineKind::nothing, Renderer::none, {}},
    {"DefaultRenderLine",
     "POVRAY -p -a -v +d -w640 -h480 -ichess.pov -opart1.tga -s0 -e160",
     LineKind::render,
     Renderer::dos,
     {"POVRAY", "-p", "-a", "-v", "+d", "-w640", "-h480", "-ichess.pov", "-opart1.tga", "-s0",
      "-e160"}},
    {"RenderLineWithDirectories",
     R"(POVRAY -p -a -v +d -w640 -h480 -id:\pov\chess.pov -oc:\glue\part3.tga -s320 -e480)",
     LineKind::render,
     Renderer::dos,
     {"POVRAY", "-p", "-a", "-v", "+d", "-w640", "-h480", R"(-id:\pov\chess.pov)",
      R"(-oc:\glue\part3.tga)", "-s320", "-e480"}},
    {"UserSwitchesInLowerCase",
     "povray +d0 -a -w64 -h48 -ichess.pov -opart1.tga -s0 -e24",
     LineKind::render,
     Renderer::dos,
     {"povray", "+d0", "-a", "-w64", "-h48", "-ichess.pov", "-opart1.tga", "-s0", "-e24"}},
    {"EditedSwitchesAndBlanks",
     "  PovRay.exe\t+a0.3  -w64 -h48 -ichess.pov -opart1.tga -s0 -e24 ",
     LineKind::render,
     Renderer::dos,
     {"PovRay.exe", "+a0.3", "-w64", "-h48", "-ichess.pov", "-opart1.tga", "-s0", "-e24"}},
    {"PovrayWithADosDirectory",
     R"(c:\pov\povray -w64 -h48 -ichess.pov -opart1.tga)",
     LineKind::render,
     Renderer::dos,
     {R"(c:\pov\povray)", "-w64", "-h48", "-ichess.pov", "-opart1.tga"}},
    {"PovrayExeWithARelativeDirectory",
     R"(..\pov\POVRAY.EXE -w64 -h48 -ichess.pov -opart1.tga)",
     LineKind::render,
     Renderer::dos,
     {R"(..\pov\POVRAY.EXE)", "-w64", "-h48", "-ichess.pov", "-opart1.tga"}},
    {"ThroughBandrender",
     "bandrender povray +a0.3 -w640 -h480 -ichess.pov -opart1.tga -s0 -e160",
     LineKind::render,
     Renderer::bandrender,
     {"bandrender", "povray", "+a0.3", "-w640", "-h480", "-ichess.pov", "-opart1.tga", "-s0",
      "-e160"}},
    {"BandrenderWithItsDirectory",
     "/opt/bin/bandrender povray -w4 -h4 -ia.pov -opart1.tga -s0 -e4",
     LineKind::render,
     Renderer::bandrender,
     {"/opt/bin/bandrender", "povray", "-w4", "-h4", "-ia.pov", "-opart1.tga", "-s0", "-e4"}},
    {"FlagFile",
     "echo Done. > TGA1DONE.FLG",
     LineKind::flag,
     Renderer::none,
     {"TGA1DONE.FLG", "Done. "}},
    {"FlagFileOnADrive",
     R"(ECHO Done.>n:\job\TGA2DONE.FLG)",
     LineKind::flag,
     Renderer::none,
     {R"(n:\job\TGA2DONE.FLG)", "Done."}},
    {"ChangeToTheGlueDirectory",
     R"(CD c:\glue)",
     LineKind::changeDirectory,
     Renderer::none,
     {R"(c:\glue)"}},
    {"ChangeToADriveRoot", "CD c:", LineKind::changeDirectory, Renderer::none, {"c:"}},
    {"ChangeWithNothingBehind", "CD ", LineKind::changeDirectory, Renderer::none, {""}},
    {"CallTheGlue",
     R"(call c:\glue\glue.bat)",
     LineKind::callGlue,
     Renderer::none,
     {R"(c:\glue\glue.bat)"}},
    {"CallTheGlueHere", "call glue.bat", LineKind::callGlue, Renderer::none, {"glue.bat"}},
    // The glue batch file.
    {"EchoOff", "@echo off", LineKind::nothing, Renderer::none, {}},
    {"Label", ":WAIT", LineKind::nothing, Renderer::none, {}},
    {"WaitingMessage",
     "echo Waiting for all parts to finish...",
     LineKind::message,
     Renderer::none,
     {"Waiting for all parts to finish..."}},
    {"WaitLine",
     "if not exist tga1done.flg goto WAIT",
     LineKind::waitForFlag,
     Renderer::none,
     {"tga1done.flg", "WAIT"}},
    {"BandcatLine",
     "if exist bandcat.exe bandcat chess part1.tga part2.tga part3.tga",
     LineKind::concatenate,
     Renderer::none,
     {"chess", "part1.tga", "part2.tga", "part3.tga"}},
    {"BandcatLineWithoutBands",
     "if exist bandcat.exe bandcat chess",
     LineKind::concatenate,
     Renderer::none,
     {"chess"}},
    {"ProcessHook",
     "if exist process.bat call process.bat chess",
     LineKind::processHook,
     Renderer::none,
     {"chess"}},
    {"RemoveFlags", "del tga?done.flg", LineKind::removeFiles, Renderer::none, {"tga?done.flg"}},
    {"UpOneDirectory", "cd..", LineKind::changeDirectory, Renderer::none, {".."}},
    {"Beep", "beep", LineKind::beep, Renderer::none, {}},
    {"Exit", "exit", LineKind::exit, Renderer::none, {}},
    {"EmptyLine", "", LineKind::nothing, Renderer::none, {}},
    // Lines of no job.
    {"AnotherProgram",
     "megapov -w64 -h48 -ichess.pov -opart1.tga -s0 -e24",
     LineKind::unknown,
     Renderer::none,
     {}},
    {"Goto", "goto WAIT", LineKind::unknown, Renderer::none, {}},
    {"Pause", "pause", LineKind::unknown, Renderer::none, {}},
    {"CallWithoutAName", "call", LineKind::unknown, Renderer::none, {}},
    {"AppendToAFile", "echo Done. >> TGA1DONE.FLG", LineKind::unknown, Renderer::none, {}},
    {"RedirectToNothing", "echo Done. >", LineKind::unknown, Renderer::none, {}},
    {"WaitWithoutGoto",
     "if not exist tga1done.flg echo missing",
     LineKind::unknown,
     Renderer::none,
     {}},
    {"OtherHook", "if exist other.bat call other.bat chess", LineKind::unknown, Renderer::none, {}},
    {"OtherCondition", "if errorlevel 1 goto WAIT", LineKind::unknown, Renderer::none, {}},
    {"DeleteTwoPatterns", "del tga1done.flg tga2done.flg", LineKind::unknown, Renderer::none, {}},
    {"CdPrefixOfAnotherWord", "cdrom", LineKind::unknown, Renderer::none, {}},
};

class BatchLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(BatchLineTable, ReadsTheLine) {
  const LineCase& expected = GetParam();
  const BatchLine line = readBatchLine(expected.line);
  EXPECT_EQ(line.kind, expected.kind);
  // For an unknown line the words are left unchecked, and the table's empty lists there are
  // placeholders. Kind and renderer are still compared.
  if (expected.kind != LineKind::unknown) {
    EXPECT_EQ(line.words, expected.words);
  }
  EXPECT_EQ(line.renderer, expected.renderer);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BatchLineTable, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole file that must be refused, with the exact message expected for it.
struct RefusedCase {
  const char* name;
  const char* fileName;  // glue.bat, else a part batch file
  // The lines end in \r\n or in \n alone, and both must give the same line numbers.
  const char* text;
  const char* message;
};

const RefusedCase kRefused[] = {
    {"UnknownLineInAPart", "part2.bat",
     "rem part2.bat\r\nPOVRAY -w4 -h4 -ia -opart2.tga -s0 -e4\r\n"
     "goto WAIT\r\necho Done. > TGA2DONE.FLG\r\n",
     "bandrun: part2.bat, line 3: not a line of a part batch file: goto WAIT\n"},
    {"AnotherRenderer", "part1.bat", "rem part1.bat\r\nx-pov -w4 -h4 -ia -opart1.tga -s0 -e4\r\n",
     "bandrun: part1.bat, line 2: not a line of a part batch file: x-pov -w4 -h4 -ia -opart1.tga "
     "-s0 -e4\n"},
    {"SecondRenderLine", "part1.bat", "POVRAY -s0 -e4\nPOVRAY -s4 -e8\n",
     "bandrun: part1.bat, line 2: not a line of a part batch file: POVRAY -s4 -e8\n"},
    {"FlagBeforeTheRender", "part1.bat", "echo Done. > TGA1DONE.FLG\r\nPOVRAY -s0 -e4\r\n",
     "bandrun: part1.bat, line 2: not a line of a part batch file: POVRAY -s0 -e4\n"},
    {"GlueLineInAPart", "part1.bat", "POVRAY -s0 -e4\r\ndel tga?done.flg\r\n",
     "bandrun: part1.bat, line 2: not a line of a part batch file: del tga?done.flg\n"},
    {"NoRenderLine", "part1.bat", "rem part1.bat\r\necho Done. > TGA1DONE.FLG\r\n",
     "bandrun: part1.bat: no render line\n"},
    {"NoFlagLine", "part1.bat", "rem part1.bat\r\nPOVRAY -s0 -e4\r\n",
     "bandrun: part1.bat: no line that writes the flag file\n"},
    {"RenderLineInTheGlue", "glue.bat", "@echo off\r\nPOVRAY -s0 -e4\r\n",
     "bandrun: glue.bat, line 2: not a line of a glue batch file: POVRAY -s0 -e4\n"},
    {"WaitAfterTheBandcatLine", "glue.bat",
     "if exist bandcat.exe bandcat chess part1.tga\r\nif not exist tga1done.flg goto WAIT\r\n",
     "bandrun: glue.bat, line 2: not a line of a glue batch file: if not exist tga1done.flg "
     "goto WAIT\n"},
    {"ChangeBeforeBandcat", "glue.bat",
     "cd \\other\r\nif exist bandcat.exe bandcat chess part1.tga\r\n",
     "bandrun: glue.bat, line 1: not a line of a glue batch file: cd \\other\n"},
    {"NoBandcatLine", "glue.bat", "@echo off\r\nif not exist tga1done.flg goto WAIT\r\nexit\r\n",
     "bandrun: glue.bat: no bandcat line\n"},
};

class RefusedBatchFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBatchFiles, NameTheFileTheLineNumberAndTheLine) {
  const RefusedCase& refused = GetParam();
  const std::string fileName = refused.fileName;
  // Both readers get the same text whatever the file is called, so each must also cope with text
  // meant for the other. Only the result that fits the file name is judged.
  const Result<PartSteps> part = readPartFile(fileName, refused.text);
  const Result<GlueSteps> glue = readGlueFile(fileName, refused.text);
  const Failure* failure = fileName == "glue.bat" ? failureOf(glue) : failureOf(part);
  // Without this stop, a file accepted by mistake would lead to a null pointer being read below.
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->message, refused.message);
  EXPECT_EQ(failure->status, kExitFailed);
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedBatchFiles, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// The last part is the one shown here with two more lines, which change to the glue's directory
// and call glue.bat.
TEST(PartFile, GivesTheStepsOfTheLastPart) {
  const Result<PartSteps> read = readPartFile(
      "part3.bat",
      "rem part3.bat\r\n"
      "POVRAY -p -a -v +d -w640 -h480 -id:\\pov\\chess.pov -oc:\\glue\\part3.tga -s320 -e480\r\n"
      "echo Done. > TGA3DONE.FLG\r\nCD c:\\glue\r\ncall c:\\glue\\glue.bat\r\n");
  ASSERT_EQ(failureOf(read), nullptr);
  // std::get throws if the result holds a Failure, so the ASSERT above has to come first.
  const auto& steps = std::get<PartSteps>(read);
  // POVRAY itself and its ten switches make eleven words.
  EXPECT_EQ(steps.render.size(), 11u);
  EXPECT_EQ(steps.renderer, Renderer::dos);
  EXPECT_EQ(steps.flagName, "TGA3DONE.FLG");
  // The blank before > belongs to the echoed text and is kept, so the flag's content is "Done. "
  // with a trailing blank.
  EXPECT_EQ(steps.flagText, "Done. ");
  EXPECT_EQ(steps.glueDirectory, R"(c:\glue)");
  EXPECT_EQ(steps.glueFile, R"(c:\glue\glue.bat)");
}

TEST(PartFile, ReadsLinesEndedByLineFeedsAloneAndALastLineWithoutAnEnd) {
  const Result<PartSteps> read =
      readPartFile("part1.bat", "rem part1.bat\nPOVRAY -s0 -e4\necho Done. > TGA1DONE.FLG");
  ASSERT_EQ(failureOf(read), nullptr);
  EXPECT_EQ(std::get<PartSteps>(read).flagName, "TGA1DONE.FLG");
  // Without a call line there is no glue file to run, and the field stays empty.
  EXPECT_FALSE(std::get<PartSteps>(read).glueFile);
}

// COMMAND.COM reads a batch file no further than its first Ctrl-Z, as an editor of DOS left one
// at its end.
TEST(PartFile, EndsAtCtrlZ) {
  // The goto line would be refused if it were read, so success proves that reading stopped before
  // it. The escape \x1a ends at the g because g is no hexadecimal digit; a text starting with a
  // letter from a to f would be drawn into the escape and need a split string.
  const Result<PartSteps> read = readPartFile(
      "part1.bat", "POVRAY -s0 -e4\r\necho Done. > TGA1DONE.FLG\r\n\x1agoto WAIT\r\n\x1a");
  ASSERT_EQ(failureOf(read), nullptr);
  EXPECT_EQ(std::get<PartSteps>(read).flagName, "TGA1DONE.FLG");
  // Here Ctrl-Z follows the last argument directly, without a line end. The line must still count,
  // and neither Ctrl-Z nor the bytes behind it may become part of part1.tga.
  const Result<GlueSteps> glue =
      readGlueFile("glue.bat", "if exist bandcat.exe bandcat chess part1.tga\x1a\xff\xfe");
  ASSERT_EQ(failureOf(glue), nullptr);
  EXPECT_EQ(std::get<GlueSteps>(glue).bandcatArguments,
            (std::vector<std::string>{"chess", "part1.tga"}));
}

TEST(PartFile, ALongRefusedLineIsShownCutShort) {
  const std::string line = "goto " + std::string(500'000, 'x');
  const Result<PartSteps> read = readPartFile("part1.bat", "POVRAY -s0 -e4\r\n" + line);
  ASSERT_NE(failureOf(read), nullptr);
  // The first 100 characters are shown: "goto " takes 5 and 95 of the x follow. The count in
  // brackets is that of the full line, 5 + 500000.
  EXPECT_EQ(failureOf(read)->message, "bandrun: part1.bat, line 2: not a line of a part batch "
                                      "file: goto " + std::string(95, 'x') +
                                          "... (500005 characters)\n");
}

TEST(GlueFile, GivesTheFlagsBandcatTheHookAndTheRemoval) {
  // The text behind exit is no line of a glue file and would be refused, so a good result also
  // shows that exit ends the reading.
  const Result<GlueSteps> read = readGlueFile(
      "glue.bat",
      "@echo off\r\n:WAIT\r\necho Waiting for all parts to finish...\r\n"
      "if not exist tga1done.flg goto WAIT\r\nif not exist tga2done.flg goto WAIT\r\n"
      "if exist bandcat.exe bandcat chess part1.tga part2.tga\r\n"
      "if exist process.bat call process.bat chess\r\ndel tga?done.flg\r\ncd..\r\nbeep\r\n"
      "exit\r\nanything after exit is never read\r\n");
  ASSERT_EQ(failureOf(read), nullptr);
  // Echo off, the label, cd.., beep and exit are accepted but have no field compared here; the
  // checks cover the lines whose words the glue needs.
  const auto& steps = std::get<GlueSteps>(read);
  EXPECT_EQ(steps.waitMessage, "Waiting for all parts to finish...");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // A list with one word does without them.
  EXPECT_EQ(steps.flagNames, (Words{"tga1done.flg", "tga2done.flg"}));
  EXPECT_EQ(steps.bandcatArguments, (Words{"chess", "part1.tga", "part2.tga"}));
  EXPECT_EQ(steps.hookArguments, Words{"chess"});
  EXPECT_EQ(steps.removePatterns, Words{"tga?done.flg"});
}

// A result of 0 stands for a name that belongs to no part, so part numbers start at 1.
TEST(FlagNames, NameTheirPart) {
  EXPECT_EQ(partOfFlag("tga1done.flg"), 1);
  EXPECT_EQ(partOfFlag("TGA9DONE.FLG"), 9);
  EXPECT_EQ(partOfFlag("tgaxdone.flg"), 0);
  // A single digit is read between tga and done. Part 10 is therefore no part by this name, not
  // part 1.
  EXPECT_EQ(partOfFlag("tga10done.flg"), 0);
  EXPECT_EQ(partOfFlag("ready.flg"), 0);
}

TEST(DosPattern, MatchesAsDelDoesWithCaseIgnored) {
  EXPECT_TRUE(matchesDosPattern("tga?done.flg", "TGA1DONE.FLG"));
  EXPECT_TRUE(matchesDosPattern("tga?done.flg", "tga9done.flg"));
  // The question mark takes exactly one character: it matches the 1, and then the 0 does not match
  // the d of done.
  EXPECT_FALSE(matchesDosPattern("tga?done.flg", "tga10done.flg"));
  EXPECT_FALSE(matchesDosPattern("tga?done.flg", "part1.tga"));
  // The star takes a run of characters of any length, here TGA1DONE.
  EXPECT_TRUE(matchesDosPattern("*.flg", "TGA1DONE.FLG"));
  EXPECT_FALSE(matchesDosPattern("*.flg", "glue.bat"));
}

}  // namespace
}  // namespace bandrun
