#include "bandrender/render_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bandrender {
namespace {

using Arguments = std::vector<std::string>;

Arguments words(const std::string& text) {
  std::istringstream stream(text);
  Arguments result;
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

// A host of the test's own, so that the table holds for every platform: drive N is /share/n,
// no other drive exists, and both separators become "/". The platform's own mapping, case
// lookup included, is tested in render_line_posix_test.cc.
std::optional<std::string> testHostName(std::string_view dosName) {
  std::string path;
  if (dosName.size() >= 2 && dosName[1] == ':') {
    if (dosName[0] != 'n' && dosName[0] != 'N') return std::nullopt;
    path = "/share/n/";
    dosName.remove_prefix(2);
  }
  for (const char character : dosName) path += character == '\\' ? '/' : character;
  return path;
}

TEST(RenderLine, TurnsTheRenderLineIntoTodaysSwitches) {
  const struct {
    const char* line;      // bandrender's arguments
    const char* renderer;  // what the renderer is given
    const char* bandPath;
  } cases[] = {
      // The switches of the DOS default string are passed; -D comes before them, so +d wins.
      {"povray -p -a -v +d -w640 -h480 -ichess.pov -opart1.tga -s0 -e160",
       "povray -D -p -a -v +d +W640 +H480 +Ichess.pov +V +FT +SR1 +ER160 +BS32", "part1.tga"},
      {"povray -w640 -h480 -ichess.pov -opart3.tga -s320 -e480",
       "povray -D +W640 +H480 +Ichess.pov +V +FT +SR321 +ER480 +BS32", "part3.tga"},
      // The scene and the band image go by their host names.
      {R"(povray -w64 -h48 -in:\pov\chess.pov -on:\glue\part2.tga -s24 -e48)",
       "povray -D +W64 +H48 +I/share/n//pov/chess.pov +V +FT +SR25 +ER48 +BS32",
       "/share/n//glue/part2.tga"},
      {"povray -w64 -h48 -ipov\\chess.pov -oglue/part2.tga -s24 -e48",
       "povray -D +W64 +H48 +Ipov/chess.pov +V +FT +SR25 +ER48 +BS32", "glue/part2.tga"},
      // Capitals on the line are read the same, and a path to the renderer is kept.
      {"/usr/bin/povray -W64 -H48 -IChess.pov -OPart1.tga -S0 -E24",
       "/usr/bin/povray -D +W64 +H48 +IChess.pov +V +FT +SR1 +ER24 +BS32", "Part1.tga"},
      // The user's switches stand where they were; the render line's own switches anywhere.
      {"povray +q9 -opart1.tga +r3 -s0 -e24 -w64 -h48 Declare=X=1 -ichess.pov +UA",
       "povray -D +q9 +r3 +W64 +H48 Declare=X=1 +Ichess.pov +UA +V +FT +SR1 +ER24 +BS32",
       "part1.tga"},
      // The top row alone: +ER1 would mean the whole picture, so two rows are asked for.
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s0 -e1",
       "povray -D +W64 +H48 +Ichess.pov +V +FT +SR1 +ER2 +BS32", "part1.tga"},
      // A picture of one row: +ER1 is then that row.
      {"povray -w64 -h1 -ichess.pov -opart1.tga -s0 -e1",
       "povray -D +W64 +H1 +Ichess.pov +V +FT +SR1 +ER1 +BS32", "part1.tga"},
      // Antialiasing widens to whole blocks of 32 rows, at most to the picture's last row.
      {"povray +a0.3 -w160 -h120 -ichess.pov -opart2.tga -s17 -e34",
       "povray -D +a0.3 +W160 +H120 +Ichess.pov +V +FT +SR1 +ER64 +BS32", "part2.tga"},
      {"povray +a0.3 -w160 -h120 -ichess.pov -opart7.tga -s102 -e120",
       "povray -D +a0.3 +W160 +H120 +Ichess.pov +V +FT +SR97 +ER120 +BS32", "part7.tga"},
      {"povray +A -w160 -h120 -ichess.pov -opart2.tga -s32 -e64",
       "povray -D +A +W160 +H120 +Ichess.pov +V +FT +SR33 +ER64 +BS32", "part2.tga"},
      {"povray Antialias=On -w160 -h120 -ichess.pov -opart2.tga -s40 -e41",
       "povray -D Antialias=On +W160 +H120 +Ichess.pov +V +FT +SR33 +ER64 +BS32", "part2.tga"},
      // The example of the manual page: part 2 of 7 of 480 rows.
      {"povray +a0.3 -w640 -h480 -ichess.pov -opart2.tga -s69 -e138",
       "povray -D +a0.3 +W640 +H480 +Ichess.pov +V +FT +SR65 +ER160 +BS32", "part2.tga"},
      // With the user's block size, that one; the last of several wins.
      {"povray +a0.3 +bs16 -w160 -h120 -ichess.pov -opart2.tga -s17 -e34",
       "povray -D +a0.3 +bs16 +W160 +H120 +Ichess.pov +V +FT +SR17 +ER48 +BS16", "part2.tga"},
      {"povray +a0.3 +bs8 Render_Block_Size=12 -w160 -h120 -ichess.pov -opart2.tga -s17 -e34",
       "povray -D +a0.3 +bs8 Render_Block_Size=12 +W160 +H120 +Ichess.pov +V +FT +SR13 +ER36 "
       "+BS12",
       "part2.tga"},
      // Antialiasing switched off again, or only its settings changed: the exact rows.
      {"povray +a0.3 -a -w160 -h120 -ichess.pov -opart2.tga -s17 -e34",
       "povray -D +a0.3 -a +W160 +H120 +Ichess.pov +V +FT +SR18 +ER34 +BS32", "part2.tga"},
      {"povray +am2 +aj0.5 -w160 -h120 -ichess.pov -opart2.tga -s17 -e34",
       "povray -D +am2 +aj0.5 +W160 +H120 +Ichess.pov +V +FT +SR18 +ER34 +BS32", "part2.tga"},
      {"povray +a0.3 Antialias=off -w160 -h120 -ichess.pov -opart2.tga -s17 -e34",
       "povray -D +a0.3 Antialias=off +W160 +H120 +Ichess.pov +V +FT +SR18 +ER34 +BS32",
       "part2.tga"},
      // Antialiasing of the top row alone: one block holds it.
      {"povray +a -w160 -h120 -ichess.pov -opart1.tga -s0 -e1",
       "povray -D +a +W160 +H120 +Ichess.pov +V +FT +SR1 +ER32 +BS32", "part1.tga"},
      {"povray +a +bs1 -w160 -h120 -ichess.pov -opart1.tga -s0 -e1",
       "povray -D +a +bs1 +W160 +H120 +Ichess.pov +V +FT +SR1 +ER2 +BS1", "part1.tga"},
  };
  for (const auto& each : cases) {
    const Arguments arguments = words(each.line);
    const auto read = readRenderLine(arguments, testHostName);
    ASSERT_TRUE(std::holds_alternative<RenderLine>(read)) << each.line;
    const auto& line = std::get<RenderLine>(read);
    EXPECT_EQ(rendererArguments(line, rowsToRender(line), true), words(each.renderer))
        << each.line;
    EXPECT_EQ(line.bandPath, each.bandPath) << each.line;
  }
}

// The renderer is always asked for its verbose messages, which carry the progress; the line says
// whether the user asked for them too.
TEST(RenderLine, ReadsWhetherTheUsersSwitchesAskForVerboseMessages) {
  const struct {
    const char* switches;
    bool verbose;
  } cases[] = {
      {"", false},          {"-v", false},         {"+v", true},
      {"+V -p", true},      {"+v -v", false},      {"-v +v", true},
      {"Verbose=On", true}, {"verbose=off", false}, {"+v Verbose=false", false},
      {"+vx", false},  // not a verbose switch
  };
  for (const auto& each : cases) {
    const Arguments arguments =
        words(std::string("povray ") + each.switches + " -w64 -h48 -ic.pov -op.tga -s0 -e24");
    const auto line = std::get<RenderLine>(readRenderLine(arguments, testHostName));
    EXPECT_EQ(line.verbose, each.verbose) << each.switches;
  }
}

// Without a display the preview would be drawn as text into the picture's stream: it is switched
// off after the user's switches, and the line says whether the user asked for it.
TEST(RenderLine, SwitchesThePreviewOffAfterTheUsersSwitchesWithoutADisplay) {
  const struct {
    const char* switches;
    bool preview;
  } cases[] = {
      {"", false},        {"+d", true},          {"-p +d -v", true},  {"+d -d", false},
      {"+dgt", true},     {"Display=on", true},  {"display=0", false}, {"-D +D0", true},
  };
  for (const auto& each : cases) {
    const Arguments arguments =
        words(std::string("povray ") + each.switches + " -w64 -h48 -ic.pov -op.tga -s0 -e24");
    const auto line = std::get<RenderLine>(readRenderLine(arguments, testHostName));
    EXPECT_EQ(line.preview, each.preview) << each.switches;
    const std::string rendered =
        std::string("povray -D ") + each.switches + " +W64 +H48 +Ic.pov +V";
    EXPECT_EQ(rendererArguments(line, rowsToRender(line), false),
              words(rendered + " -D +FT +SR1 +ER24 +BS32"))
        << each.switches;
    // With a display the user's switches decide, as they did.
    EXPECT_EQ(rendererArguments(line, rowsToRender(line), true),
              words(rendered + " +FT +SR1 +ER24 +BS32"))
        << each.switches;
  }
}

TEST(RenderLine, QuotesFileNamesThatHoldABlank) {
  const Arguments arguments = {"povray", "-w64", "-h48", "-in:my scenes\\chess.pov",
                               "-opart1.tga", "-s0", "-e24"};
  const auto line = std::get<RenderLine>(readRenderLine(arguments, testHostName));
  const Arguments expected = {"povray", "-D", "+W64", "+H48", "+I\"/share/n/my scenes/chess.pov\"",
                              "+V", "+FT", "+SR1", "+ER24", "+BS32"};
  EXPECT_EQ(rendererArguments(line, rowsToRender(line), true), expected);
  EXPECT_EQ(fileSwitch("+O", "/tmp/a job/picture.tga"), "+O\"/tmp/a job/picture.tga\"");
  EXPECT_EQ(fileSwitch("+O", "/tmp/picture.tga"), "+O/tmp/picture.tga");
}

TEST(RenderLine, KeepsTheBandsRowsSizeAndName) {
  const Arguments arguments = words("povray +a0.3 -w640 -h480 -in:chess.pov -on:\\glue\\part2.tga -s160 -e320");
  const auto line = std::get<RenderLine>(readRenderLine(arguments, testHostName));
  EXPECT_EQ(line.bandName, "n:\\glue\\part2.tga");
  EXPECT_EQ(line.width, 640);
  EXPECT_EQ(line.height, 480);
  EXPECT_EQ(line.band.first, 160);
  EXPECT_EQ(line.band.end, 320);
  EXPECT_TRUE(line.antialiased);
  EXPECT_EQ(line.blockSize, kDefaultBlockSize);
  EXPECT_EQ(rowsToRender(line).first, 160);
  EXPECT_EQ(rowsToRender(line).end, 320);
}

TEST(RenderLine, AnEmptyBandIsReadAsIt) {
  const Arguments arguments = words("povray -w24 -h5 -ichess.pov -opart9.tga -s5 -e5");
  const auto line = std::get<RenderLine>(readRenderLine(arguments, testHostName));
  EXPECT_TRUE(line.band.empty());
  EXPECT_EQ(line.band.first, 5);
}

TEST(RenderLine, RefusesBadArguments) {
  const struct {
    const char* line;
    LineFault fault;
    const char* argument;
  } cases[] = {
      {"", LineFault::noRenderer, ""},
      {"povray -w64 -h48 -ichess.pov -s0 -e24", LineFault::noOutput, ""},
      {"povray -w64 -h48 -ichess.pov -o -s0 -e24", LineFault::noOutput, "-o"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -e24", LineFault::noStart, ""},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s0", LineFault::noEnd, ""},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s -e24", LineFault::startNotNumber, "-s"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -sx -e24", LineFault::startNotNumber, "-sx"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s1.5 -e24", LineFault::startNotNumber, "-s1.5"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s0 -e24r", LineFault::endNotNumber, "-e24r"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s0 -e", LineFault::endNotNumber, "-e"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s24 -e23", LineFault::endBelowStart, ""},
      {"povray -h48 -ichess.pov -opart1.tga -s0 -e24", LineFault::noWidth, ""},
      {"povray -w64 -ichess.pov -opart1.tga -s0 -e24", LineFault::noHeight, ""},
      {"povray -w0 -h48 -ichess.pov -opart1.tga -s0 -e24", LineFault::widthNotNumber, "-w0"},
      {"povray -w65536 -h48 -ichess.pov -opart1.tga -s0 -e24", LineFault::widthNotNumber,
       "-w65536"},
      {"povray -w64 -h-48 -ichess.pov -opart1.tga -s0 -e24", LineFault::heightNotNumber, "-h-48"},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s-2 -e24", LineFault::rowsOutsidePicture, ""},
      {"povray -w64 -h48 -ichess.pov -opart1.tga -s24 -e49", LineFault::rowsOutsidePicture, ""},
      {"povray +bsx -w64 -h48 -ichess.pov -opart1.tga -s0 -e24", LineFault::blockSizeNotNumber,
       "+bsx"},
      {"povray +bs0 -w64 -h48 -ichess.pov -opart1.tga -s0 -e24", LineFault::blockSizeNotNumber,
       "+bs0"},
      {"povray -w64 -h48 -iq:\\chess.pov -opart1.tga -s0 -e24", LineFault::noDriveForScene,
       "-iq:\\chess.pov"},
      {"povray -w64 -h48 -ichess.pov -oq:part1.tga -s0 -e24", LineFault::noDriveForBand,
       "-oq:part1.tga"},
  };
  for (const auto& each : cases) {
    const Arguments arguments = words(each.line);
    const auto read = readRenderLine(arguments, testHostName);
    ASSERT_TRUE(std::holds_alternative<LineRefusal>(read)) << each.line;
    EXPECT_EQ(std::get<LineRefusal>(read).fault, each.fault) << each.line;
    EXPECT_EQ(std::get<LineRefusal>(read).argument, each.argument) << each.line;
  }
}

}  // namespace
}  // namespace bandrender
