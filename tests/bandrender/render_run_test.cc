/*
 * Runs runRender from the command line to the band image, with a prepared renderer that plays back
 * an ending, a picture and message pieces, and with files held in memory. A case adjusts a
 * BandRun, calls it, then reads the exit status, the two text streams, the argument lists the
 * renderer was given and the files left behind. Rows on the command line count from 0 and the end
 * row is not included, so -s2 -e5 means rows 2, 3 and 4, whereas the renderer's +SR and +ER count
 * from 1. A refused command line ends with status 2 and other failures with 1, except that a
 * renderer's own exit status is passed on.
 */
#include "bandrender/render_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "bandrender/memory_host.h"
#include "common/state_record.h"

namespace bandrender {
namespace {

using testing::Bytes;
using testing::MemoryFiles;
using testing::PreparedRenderer;

using Arguments = std::vector<std::string>;

// Names as they stand, as on a host without drives.
std::optional<std::string> sameName(std::string_view dosName) { return std::string(dosName); }

// Builds the whole command line, program name first, with the rows last. The text is split at
// blanks, so further switches can be put into either parameter, as in "+v -s2 -e5", but no single
// argument can hold a blank.
Arguments line(const std::string& rows, const std::string& size = "-w4 -h6") {
  Arguments arguments = {"bandrender", "povray"};
  std::istringstream words(size + " -ichess.pov -oglue/part2.tga " + rows);
  for (std::string word; words >> word;) arguments.push_back(word);
  return arguments;
}

// The fields are open so that a case can change them before the call and inspect them after it.
// The clock in surroundings reads now through this, so a BandRun has to stay where it was made: a
// copy would go on reading the first one's clock. Time stands still unless a case moves it.
struct BandRun {
  MemoryFiles files;
  PreparedRenderer renderer;
  long long now = 1'000'000;  // the clock, in milliseconds
  // By default no progress file is named and no preview is possible; a case that needs either sets
  // the field before its call.
  Surroundings surroundings{std::nullopt, "farm3", 4321, [this] { return now; }, false};
  std::ostringstream output;
  std::ostringstream errors;
  // No case expects -1, so a run that never took place cannot pass for one that ended.
  int status = -1;

  // A call overwrites status, but the streams go on collecting text, which is why the cases make a
  // new BandRun for each run.
  void operator()(const Arguments& arguments) {
    status = runRender(arguments, sameName, surroundings, renderer, files, output, errors);
  }
};

TEST(RenderRun, CutsTheBandsRowsOutOfTheRenderersPicture) {
  BandRun run;
  run.renderer.picture = testing::renderedPicture(4, 6);
  run(line("-s2 -e5"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors.str(), "");
  // The header gives the size of the whole picture, 4 x 6, and the band's first row, 2; only the
  // pixels are limited to rows 2, 3 and 4.
  EXPECT_EQ(run.files.files.at("glue/part2.tga"),
            testing::tgaHeader(4, 6, 2) + testing::pictureRows(4, 2, 5));
  ASSERT_EQ(run.renderer.runs.size(), 1U);
  EXPECT_EQ(run.renderer.bandPaths, Arguments{"glue/part2.tga"});
  // A picture cut into single bytes is cut into the same band.
  BandRun byBytes;
  byBytes.renderer.picture = testing::renderedPicture(4, 6);
  // With steps of one byte, both the header and the rows arrive in fragments, so the cutting may
  // not rely on getting either of them whole.
  byBytes.renderer.pictureStep = 1;
  byBytes(line("-s2 -e5"));
  EXPECT_EQ(byBytes.files.files.at("glue/part2.tga"), run.files.files.at("glue/part2.tga"));
}

// The renderer's messages as +V makes POV-Ray write them for rows 3 to 5 of 4 pixels.
const std::vector<std::string> kVerboseMessages = {
    "Parsing\n", "Rendered 4 of 12 pix", "els (33%)\rRendered 12 of 12 pixels (100%)\r\n",
    "Render Statistics\n"};

// The band is 3 rows of 4 pixels, hence a total of 12. The user's -v or +v decides only whether
// the progress messages are passed on to the error stream; the progress file gets the same records
// both ways.
TEST(RenderRun, TakesTheProgressOutOfTheMessagesIntoTheProgressFile) {
  for (const bool verbose : {false, true}) {
    BandRun run;
    run.renderer.picture = testing::renderedPicture(4, 6);
    run.renderer.messagePieces = kVerboseMessages;
    // Each of the four pieces arrives one second after the one before, the first at 1001000. The
    // time of the last, 1004000, is what the final record must show as updated.
    run.renderer.beforeEachPiece = [&run] { run.now += 1000; };
    run.surroundings.progressPath = "job/part2.progress";
    run(line(verbose ? "+v -s2 -e5" : "-v -s2 -e5"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.str(), "");
    // Without +v the progress messages vanish together with the carriage returns and line ends
    // that belong to them, while the lines around them stay. With +v everything comes through
    // unchanged, including the message that was split between "pix" and "els".
    EXPECT_EQ(run.errors.str(), verbose ? "Parsing\nRendered 4 of 12 pixels (33%)\rRendered 12 "
                                          "of 12 pixels (100%)\r\nRender Statistics\n"
                                        : "Parsing\nRender Statistics\n");
    std::vector<std::string> done;
    // Every version of the progress file is looked at, not just the last. The count of 4 is
    // complete only with the third piece, at 1003000; the 12 in that same piece has to wait for
    // the fourth, a second later, and is written once more at the end.
    for (const std::string& text : run.files.replacements) {
      done.push_back(bandfarm::readStateRecord(text).at("done"));
    }
    // Written at the start, then at most once a second as the pieces came a second apart (the
    // second record came in the same millisecond as the first), and at the end.
    EXPECT_EQ(done, (std::vector<std::string>{"0", "0", "0", "4", "12", "12"}));
    const bandfarm::StateRecord last =
        bandfarm::readStateRecord(run.files.files.at("job/part2.progress"));
    EXPECT_EQ(last.at("total"), "12");
    EXPECT_EQ(last.at("state"), "rendered");
    EXPECT_EQ(last.at("computer"), "farm3");
    EXPECT_EQ(last.at("process"), "4321");
    EXPECT_EQ(last.at("start"), "1000000");
    EXPECT_EQ(last.at("updated"), "1004000");
  }
}

TEST(RenderRun, AFailedRenderSaysSoInTheProgressFileAndWithoutItsNameThereIsNone) {
  BandRun failed;
  failed.renderer.ending.end = {bandfarm::EndKind::exited, 1};
  failed.surroundings.progressPath = "job/part2.progress";
  // The total counts the pixels the renderer is asked for, not those of the band: the band has 2
  // rows, 8 pixels, but all 6 rows of the picture are rendered, 24 pixels.
  failed(line("+a0.3 +bs4 -s3 -e5"));
  EXPECT_EQ(failed.status, 1);
  const bandfarm::StateRecord last =
      bandfarm::readStateRecord(failed.files.files.at("job/part2.progress"));
  EXPECT_EQ(last.at("state"), "failed");
  EXPECT_EQ(last.at("total"), "24");  // the rows widened to whole blocks

  // The renderer sends the same progress messages here, so it is the unset progressPath alone that
  // keeps any record from being written.
  BandRun unnamed;
  unnamed.renderer.picture = testing::renderedPicture(4, 6);
  unnamed.renderer.messagePieces = kVerboseMessages;
  unnamed(line("-s2 -e5"));
  EXPECT_EQ(unnamed.status, 0);
  EXPECT_TRUE(unnamed.files.replacements.empty());
}

TEST(RenderRun, AnEmptyBandIsTheHeaderAloneAndStartsNoRenderer) {
  BandRun run;
  // A start row equal to the height is allowed when the end row is the same: the band then begins
  // just below the last row, and the header carries that 6 as its y origin.
  run(line("-s6 -e6"));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.renderer.runs.empty());
  // 0 0 2 | 0 0 0 0 0 | x 0 0 | y 6 0 | w 4 0 | h 6 0 | 24 | 0x20
  const Bytes expected("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x06\x00\x04\x00\x06\x00\x18\x20",
                       18);
  // The expected bytes were given with their length, 18, because the text begins with a zero byte
  // and would otherwise be taken as empty.
  EXPECT_EQ(run.files.files.at("glue/part2.tga"), expected);
}

TEST(RenderRun, KeepsOnlyTheBandsRowsOfAWidenedRender) {
  BandRun run;
  run.renderer.picture = testing::renderedPicture(4, 6);
  // In blocks of 4 rows, row 3 lies in the block of rows 0 to 3 and row 4 in that of rows 4 to 7.
  // The second block is cut at the picture's height, so rows 0 to 5 are rendered, which is +SR1
  // +ER6.
  run(line("-s3 -e5", "+a0.3 +bs4 -w4 -h6"));
  EXPECT_EQ(run.status, 0);
  const Arguments& given = run.renderer.runs.back();
  EXPECT_EQ(Arguments(given.end() - 3, given.end()), (Arguments{"+SR1", "+ER6", "+BS4"}));
  // The extra rows must not reach the band image: it starts at row 3 and holds rows 3 and 4, as if
  // nothing had been widened.
  EXPECT_EQ(run.files.files.at("glue/part2.tga"),
            testing::tgaHeader(4, 6, 3) + testing::pictureRows(4, 3, 5));
}

// Each case spoils one thing about the renderer's ending or its picture. The TGA header fields
// changed here are byte 0, the length of the image ID, byte 1, the colour map type, byte 2, the
// image type, byte 16, the bits per pixel, and byte 17, the image descriptor.
TEST(RenderRun, AFailedRenderLeavesNoBandImageAndSaysWhy) {
  Bytes imageId = testing::renderedPicture(4, 6);
  imageId[0] = 5;
  Bytes colourMap = testing::renderedPicture(4, 6);
  colourMap[1] = 1;
  Bytes compressed = testing::renderedPicture(4, 6);
  compressed[2] = 10;
  Bytes alpha = testing::renderedPicture(4, 6);
  alpha[16] = 32;
  Bytes bottomUp = testing::renderedPicture(4, 6);
  bottomUp[17] = 0;
  // The header has 18 bytes and a row 4 x 3 = 12, so this picture has 18 + 48 + 2 = 68 bytes. The
  // band -s2 -e5 needs the picture up to the end of row 4, 18 + 60 = 78 bytes; row 5 is not
  // counted as missing.
  const Bytes cutShort = testing::tgaHeader(4, 6) + testing::pictureRows(4, 0, 4) + "xy";
  // The case of status 3 comes with a complete picture, which shows that a failed ending outweighs
  // it. The picture of 4 x 5 pixels does contain rows 2 to 4, yet it is refused because its size
  // is not the one on the command line.
  const struct {
    const char* what = "";
    RendererEnd ending;
    int status = 0;
    std::optional<Bytes> picture;
    const char* message = "";
  } cases[] = {
      {"not started", {bandfarm::StartFault::notFound, {}}, 1, std::nullopt,
       "bandrender: could not start the renderer povray: no such program\n"},
      {"not executable", {bandfarm::StartFault::notExecutable, {}}, 1, std::nullopt,
       "bandrender: could not start the renderer povray: not a program that may be run\n"},
      {"too long", {bandfarm::StartFault::argumentsTooLong, {}}, 1, std::nullopt,
       "bandrender: could not start the renderer povray: argument list too long\n"},
      {"status 3", {bandfarm::StartFault::none, {bandfarm::EndKind::exited, 3}}, 3,
       testing::renderedPicture(4, 6),
       "bandrender: the renderer povray ended with status 3; no band image\n"},
      {"signal", {bandfarm::StartFault::none, {bandfarm::EndKind::signalled, 9}}, 1,
       std::nullopt, "bandrender: the renderer povray was ended by signal 9; no band image\n"},
      {"no picture", {}, 1, std::nullopt,
       "bandrender: the renderer povray left no picture; no band image\n"},
      {"wrong size", {}, 1, testing::renderedPicture(4, 5),
       "bandrender: the picture of the renderer povray has 4 x 5 pixels, not 4 x 6; no band "
       "image\n"},
      {"wrong width", {}, 1, testing::renderedPicture(3, 6),
       "bandrender: the picture of the renderer povray has 3 x 6 pixels, not 4 x 6; no band "
       "image\n"},
      {"image ID", {}, 1, imageId,
       "bandrender: the picture of the renderer povray has an image ID of 5 bytes; no band "
       "image\n"},
      {"colour map", {}, 1, colourMap,
       "bandrender: the picture of the renderer povray has colour map type 1; no band image\n"},
      {"compressed", {}, 1, compressed,
       "bandrender: the picture of the renderer povray has image type 10, not an uncompressed "
       "true-colour TGA (+FT); no band image\n"},
      {"alpha", {}, 1, alpha,
       "bandrender: the picture of the renderer povray has 32 bits per pixel, not 24; no band "
       "image\n"},
      {"bottom-up", {}, 1, bottomUp,
       "bandrender: the picture of the renderer povray has image descriptor 0, not 32 (rows "
       "top-down); no band image\n"},
      {"cut short", {}, 1, cutShort,
       "bandrender: the picture of the renderer povray is cut short (68 of 78 bytes); no band "
       "image\n"},
      {"header cut short", {}, 1, Bytes("\0\0\2", 3),
       "bandrender: the picture of the renderer povray is cut short (3 of 78 bytes); no band "
       "image\n"},
  };
  for (const auto& each : cases) {
    BandRun run;
    // An older image under the band's name must not survive a failed run, or it would pass for
    // this run's result.
    run.files.files["glue/part2.tga"] = "an older band image";
    run.renderer.ending = each.ending;
    run.renderer.picture = each.picture;
    run(line("-s2 -e5"));
    EXPECT_EQ(run.status, each.status) << each.what;
    EXPECT_EQ(run.errors.str(), each.message) << each.what;
    EXPECT_EQ(run.files.files.count("glue/part2.tga"), 0U) << each.what;
    // The name is removed exactly once, and nothing else is removed.
    EXPECT_EQ(run.files.removed, Arguments{"glue/part2.tga"}) << each.what;
  }
}

// Creating and writing are refused separately, because they fail at different times: creation
// before the render, writing after it. The empty band goes through both as well, since its header
// still has to be written.
TEST(RenderRun, ABandImageThatCannotBeWrittenIsAFailure) {
  const struct {
    bool atCreate;
    bandfarm::FileStatus status;
    const char* message;
  } cases[] = {
      {true, bandfarm::FileStatus::AccessDenied,
       "bandrender: could not write the band image glue/part2.tga: access denied\n"},
      {true, bandfarm::FileStatus::SymbolicLink,
       "bandrender: could not write the band image glue/part2.tga: it is a symbolic link\n"},
      {false, bandfarm::FileStatus::NoSpace,
       "bandrender: could not write the band image glue/part2.tga: disk full\n"},
  };
  for (const auto& each : cases) {
    for (const char* rows : {"-s2 -e5", "-s6 -e6"}) {
      BandRun run;
      run.renderer.picture = testing::renderedPicture(4, 6);
      (each.atCreate ? run.files.refuseCreate : run.files.refuseWrite) = each.status;
      run(line(rows));
      EXPECT_EQ(run.status, 1) << rows;
      EXPECT_EQ(run.errors.str(), each.message) << rows;
      // A file that was created but could not be filled must be gone too, not left as a partial
      // band.
      EXPECT_EQ(run.files.files.count("glue/part2.tga"), 0U) << rows;
      // A band image that cannot be made is known before anything renders.
      EXPECT_EQ(run.renderer.runs.size(), each.atCreate ? 0U : std::string(rows) == "-s2 -e5")
          << rows;
    }
  }
}

TEST(RenderRun, ABandNameThatIsNoPlainFileIsRefusedBeforeAnythingRenders) {
  const struct {
    NameKind kind;
    const char* message;
  } cases[] = {
      {NameKind::directory, "bandrender: the band image glue/part2.tga is a directory; nothing "
                            "rendered\n"},
      {NameKind::fifo, "bandrender: the band image glue/part2.tga is a FIFO; nothing rendered\n"},
      {NameKind::otherSpecial, "bandrender: the band image glue/part2.tga is a special file, not "
                               "a plain file; nothing rendered\n"},
  };
  for (const auto& each : cases) {
    // The kind of the name is checked for an empty band as well, although that one would not start
    // a renderer in any case.
    for (const char* rows : {"-s2 -e5", "-s6 -e6"}) {
      BandRun run;
      run.renderer.picture = testing::renderedPicture(4, 6);
      run.files.kinds["glue/part2.tga"] = each.kind;
      run(line(rows));
      EXPECT_EQ(run.status, 1) << rows;
      EXPECT_EQ(run.errors.str(), each.message) << rows;
      EXPECT_TRUE(run.renderer.runs.empty()) << rows;
    }
  }
}

// The failure to remove comes as a second message after the reason for the failed render, and the
// status stays 1. Without it, the words "no band image" would mislead whoever finds the older
// file.
TEST(RenderRun, AnOlderBandThatCannotBeRemovedIsSaidToBeStillThere) {
  for (const auto status :
       {bandfarm::FileStatus::AccessDenied, bandfarm::FileStatus::WriteProtected}) {
    BandRun run;
    run.files.files["glue/part2.tga"] = "an older band image";
    run.files.refuseRemove = status;
    run.renderer.ending.end = {bandfarm::EndKind::exited, 0};
    run(line("-s2 -e5"));  // a renderer that leaves no picture
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.str(),
              "bandrender: the renderer povray left no picture; no band image\n"
              "bandrender: the older band image glue/part2.tga is still there: " +
                  std::string(status == bandfarm::FileStatus::AccessDenied
                                  ? "access denied"
                                  : "write-protected or busy") +
                  "\n");
  }
}

// The message appears only where the user asked for a preview that cannot be shown; with -d there
// is nothing to tell. The missing display is no failure: the status is 0 and the band image is
// complete.
TEST(RenderRun, ThePreviewIsSwitchedOffWithoutADisplayAndThatIsSaidOnce) {
  const struct {
    const char* switches;
    bool display;
    const char* said;
  } cases[] = {
      {"+d", false, "bandrender: no display (DISPLAY and WAYLAND_DISPLAY are unset): the preview "
                    "is off\n"},
      {"-d", false, ""},
      {"+d", true, ""},
  };
  for (const auto& each : cases) {
    BandRun run;
    run.renderer.picture = testing::renderedPicture(4, 6);
    run.surroundings.previewPossible = each.display;
    run(line(std::string(each.switches) + " -s2 -e5"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors.str(), each.said) << each.switches << each.display;
    const Arguments& given = run.renderer.runs.back();
    // One -D always stands before the user's switches, and without a display a second follows them
    // to override a +d. The comparison is exact, so the user's own lower-case -d is not counted.
    EXPECT_EQ(std::count(given.begin(), given.end(), "-D"), each.display ? 1 : 2);
    EXPECT_EQ(run.files.files.at("glue/part2.tga"),
              testing::tgaHeader(4, 6, 2) + testing::pictureRows(4, 2, 5));
  }
}

// The reason comes first and the usage after it, both on the error stream, with status 2. Since
// nothing has been rendered in its place, an older band image stays untouched here, unlike after a
// failed render.
TEST(RenderRun, BadArgumentsGiveTheUsageAndStartNothing) {
  const std::string usage =
      "Usage: bandrender RENDERER [SWITCHES...] -w<width> -h<height> -i<scene> -o<band image> "
      "-s<start row> -e<end row>\n";
  // The picture has 6 rows, so -e7 lies outside it. The argument -wide is read as the switch -w
  // with the value "ide", which is why the complaint is about the width.
  const struct {
    Arguments arguments;
    const char* reason;
  } cases[] = {
      {{"bandrender"}, "bandrender: no renderer named\n"},
      {{"bandrender", "povray", "-w4", "-h6", "-s0", "-e6"},
       "bandrender: no band image named (-o)\n"},
      {line("-s2"), "bandrender: no end row (-e)\n"},
      {line("-e5"), "bandrender: no start row (-s)\n"},
      {line("-sx -e5"), "bandrender: the start row is not a number: -sx\n"},
      {line("-s2 -e5.0"), "bandrender: the end row is not a number: -e5.0\n"},
      {line("-s3 -e2"), "bandrender: the end row is below the start row\n"},
      {line("-s3 -e7"), "bandrender: the rows lie outside the picture\n"},
      {line("-s0 -e2", "-w4"), "bandrender: no height (-h)\n"},
      {line("-s0 -e2", "-wide -h6"), "bandrender: the width is not a number from 1 to 65535: -wide\n"},
  };
  for (const auto& each : cases) {
    BandRun run;
    run.files.files["glue/part2.tga"] = "an older band image";
    run(each.arguments);
    EXPECT_EQ(run.status, 2) << each.reason;
    EXPECT_EQ(run.errors.str(), each.reason + usage);
    EXPECT_EQ(run.output.str(), "");
    EXPECT_TRUE(run.renderer.runs.empty()) << each.reason;
    EXPECT_EQ(run.files.files.at("glue/part2.tga"), "an older band image");
  }
}

// The command line itself is well formed and only the host lacks the drive, so the status is 1,
// not 2. The scene has no drive letter and gets its name; the refusal comes from the band image
// alone.
TEST(RenderRun, AMissingDriveIsAFailureWithoutTheUsage) {
  BandRun run;
  const auto noDrives = [](std::string_view dosName) -> std::optional<std::string> {
    if (dosName.size() >= 2 && dosName[1] == ':') return std::nullopt;
    return std::string(dosName);
  };
  const Arguments arguments = {"bandrender", "povray", "-w4", "-h6", "-ichess.pov",
                               "-oq:\\glue\\part2.tga", "-s0", "-e6"};
  // BandRun's call always uses sameName, so this case calls runRender itself to pass its own
  // mapping.
  run.status = runRender(arguments, noDrives, run.surroundings, run.renderer, run.files,
                         run.output, run.errors);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.str(),
            "bandrender: no drive q: for q:\\glue\\part2.tga (DOS_DRIVE_Q names no directory)\n");
  EXPECT_TRUE(run.renderer.runs.empty());
}

TEST(RenderRun, HelpAndVersionStandAloneAndWriteNothing) {
  for (const char* alone : {"--help", "--version"}) {
    BandRun run;
    run({"bandrender", alone});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors.str(), "");
    EXPECT_TRUE(run.renderer.runs.empty());
    EXPECT_TRUE(run.files.files.empty());
  }
  BandRun version;
  version({"bandrender", "--version"});
  EXPECT_EQ(version.output.str(), std::string("bandrender ") + BANDFARM_VERSION + "\n");
  BandRun help;
  help({"bandrender", "--help"});
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the usage.
  EXPECT_EQ(help.output.str().rfind("Usage: bandrender RENDERER", 0), 0U);
  // A text that does not arrive is a failure.
  BandRun lost;
  // The stream is broken before the run, so that the write of the version fails and has to be
  // noticed.
  lost.output.setstate(std::ios::badbit);
  lost({"bandrender", "--version"});
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.errors.str(), "bandrender: could not write to standard output\n");
  // Not alone: the renderer's own argument, so the line is read as any other.
  BandRun beside;
  beside({"bandrender", "povray", "--version"});
  // Read as an ordinary line, it lacks the band image, the size and the rows, and so it is
  // refused.
  EXPECT_EQ(beside.status, 2);
}

}  // namespace
}  // namespace bandrender
