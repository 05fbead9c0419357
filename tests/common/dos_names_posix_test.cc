/*
 * Checks how DOS names become host paths: a drive letter is looked up in its DOS_DRIVE_ variable,
 * the rest of the name is put below that root with forward slashes, and a name can then be matched
 * to an existing entry whatever its case. The drive tests set variables of the whole process, so
 * each uses its own letters and removes them at the end.
 */
#include "common/dos_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/scratch_directory.h"

namespace bandfarm {
namespace {

TEST(HostPath, PutsDrivePathsBelowTheDriveRootAndUsesTheHostSeparator) {
  EXPECT_EQ(hostPath("/srv/share", "\\glue\\glue.bat"), "/srv/share/glue/glue.bat");
  EXPECT_EQ(hostPath("/srv/share", "glue.bat"), "/srv/share/glue.bat");
  // An empty name still gets the separator and so means the root itself.
  EXPECT_EQ(hostPath("/srv/share", ""), "/srv/share/");
  EXPECT_EQ(hostPath(std::nullopt, "glue\\part1.bat"), "glue/part1.bat");
  EXPECT_EQ(hostPath(std::nullopt, "/tmp/glue.bat"), "/tmp/glue.bat");
}

TEST(DosDrive, ExistsOnlyWhereItsVariableNamesADirectory) {
  test_support::ScratchDirectory scratch;
  setenv("DOS_DRIVE_R", scratch.path().c_str(), 1);
  // The variable is set but its directory is missing, which counts as no drive at all.
  setenv("DOS_DRIVE_S", (scratch.path() / "missing").c_str(), 1);
  EXPECT_EQ(dosDriveRoot('r'), scratch.path().string());
  EXPECT_EQ(dosDriveRoot('R'), scratch.path().string());
  EXPECT_EQ(dosDriveRoot('s'), std::nullopt);
  EXPECT_EQ(dosDriveRoot('1'), std::nullopt);
  unsetenv("DOS_DRIVE_R");
  unsetenv("DOS_DRIVE_S");
  EXPECT_EQ(dosDriveRoot('r'), std::nullopt);
}

TEST(HostPathOfDosName, MapsTheDriveOrRefusesAnUnmappedOne) {
  test_support::ScratchDirectory scratch;
  const std::string root = scratch.path().string();
  setenv("DOS_DRIVE_T", root.c_str(), 1);
  EXPECT_EQ(hostPathOfDosName("t:\\glue\\part1.tga"), root + "/glue/part1.tga");
  // A drive without a backslash is taken from the drive's root, as there is no current directory
  // for each drive.
  EXPECT_EQ(hostPathOfDosName("T:part1.tga"), root + "/part1.tga");
  EXPECT_EQ(hostPathOfDosName("glue/part1.tga"), "glue/part1.tga");
  EXPECT_EQ(hostPathOfDosName("u:\\part1.tga"), std::nullopt);
  unsetenv("DOS_DRIVE_T");
}

TEST(PathIgnoringCase, FindsTheEntryThatDiffersOnlyInCase) {
  test_support::ScratchDirectory scratch;
  test_support::putFile("Chess.POV", "");
  std::filesystem::create_directory("glue");
  test_support::putFile("glue/PART1.tga", "");
  // Two entries that differ only in case, to show that the exact one is taken.
  test_support::putFile("glue/part2.tga", "");
  test_support::putFile("glue/Part2.tga", "");
  const struct {
    const char* asWritten;
    const char* found;
  } cases[] = {
      {"chess.pov", "Chess.POV"},          // lowered by bandjobs
      {"glue/part1.TGA", "glue/PART1.tga"},
      {"glue/part2.tga", "glue/part2.tga"}, // an exact match wins over another case
      {"glue/part3.tga", "glue/part3.tga"}, // nothing there: as written
      {"nodir/part1.tga", "nodir/part1.tga"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(pathIgnoringCase(each.asWritten), each.found) << each.asWritten;
  }
}

}  // namespace
}  // namespace bandfarm
