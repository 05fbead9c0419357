// The render line's DOS names on this host: drives through DOS_DRIVE_X, both separators, and
// the case that bandjobs lowered looked up as DOS would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bandrender/render_line.h"
#include "bandrender/render_run.h"
#include "support/scratch_directory.h"

namespace bandrender {
namespace {

// Names are looked up without regard to case, but the spelling found on disk is the one used,
// since a POSIX file system may tell the two apart.
TEST(RenderLineOnThisHost, MapsDrivesSeparatorsAndTheCaseOfNames) {
  test_support::ScratchDirectory scratch;
  const std::string root = scratch.path().string();
  std::filesystem::create_directories(scratch.path() / "pov");
  std::filesystem::create_directories(scratch.path() / "glue");
  test_support::putFile(scratch.path() / "pov" / "Chess.POV", "");
  // An existing band whose case differs from the render line's: the third case must find this file
  // and not name a second one beside it.
  test_support::putFile(scratch.path() / "glue" / "PART3.TGA", "an older band image");
  test_support::putFile("Local.pov", "");
  setenv("DOS_DRIVE_N", root.c_str(), 1);
  // Cleared in case the environment maps the drive, as the last check needs one without a
  // directory.
  unsetenv("DOS_DRIVE_Q");
  const struct {
    std::string scene;
    std::string band;
    std::string scenePath;  // after +I
    // A band that does not exist yet keeps the spelling given, as part2.tga does. The drive's
    // directory also serves "n:glue/part2.tga", which has no separator after the colon.
    std::string bandPath;
  } cases[] = {
      {"n:\\pov\\chess.pov", "n:\\glue\\part2.tga", root + "/pov/Chess.POV",
       root + "/glue/part2.tga"},
      {"n:/pov/chess.pov", "n:glue/part2.tga", root + "/pov/Chess.POV", root + "/glue/part2.tga"},
      {"N:\\pov/CHESS.pov", "n:\\glue\\part3.tga", root + "/pov/Chess.POV",
       root + "/glue/PART3.TGA"},
      {"local.pov", "part1.tga", "Local.pov", "part1.tga"},
      {"pov\\chess.pov", "glue\\part1.tga", "pov/Chess.POV", "glue/part1.tga"},
      {root + "/pov/chess.pov", root + "/glue/part1.tga", root + "/pov/Chess.POV",
       root + "/glue/part1.tga"},
  };
  for (const auto& each : cases) {
    const std::vector<std::string> arguments = {"povray", "-w64", "-h48", "-i" + each.scene,
                                                "-o" + each.band, "-s0", "-e24"};
    const auto read = readRenderLine(arguments, hostNameOfDosName);
    ASSERT_TRUE(std::holds_alternative<RenderLine>(read)) << each.scene;
    const auto& line = std::get<RenderLine>(read);
    // The scene is expected as the last of the renderer's arguments, so one added behind it would
    // fail here.
    EXPECT_EQ(line.renderer.back(), "+I" + each.scenePath) << each.scene;
    EXPECT_EQ(line.bandPath, each.bandPath) << each.band;
    // The name as typed is kept beside the host path, with its drive and backslashes.
    EXPECT_EQ(line.bandName, each.band);
  }
  // Apart from the unmapped drive the line is like those accepted above, so the refusal can only
  // concern the scene's drive.
  const std::vector<std::string> noDrive = {"povray", "-w64", "-h48", "-iq:\\chess.pov",
                                            "-opart1.tga", "-s0", "-e24"};
  const auto refused = readRenderLine(noDrive, hostNameOfDosName);
  ASSERT_TRUE(std::holds_alternative<LineRefusal>(refused));
  EXPECT_EQ(std::get<LineRefusal>(refused).fault, LineFault::noDriveForScene);
  // The environment belongs to the whole process, so the mapping would otherwise reach the tests
  // that run later.
  unsetenv("DOS_DRIVE_N");
}

}  // namespace
}  // namespace bandrender
