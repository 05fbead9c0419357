// DOS names on Windows: the drive letters are the system's own, the separator is "\".
#include <windows.h>

#include <gtest/gtest.h>

#include "common/dos_names.h"
#include "support/scratch_directory.h"

namespace bandfarm {
namespace {

// A letter that names no drive here (Wine maps C: and Z:; Windows rarely has Q:).
char unusedDriveLetter() {
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    if (::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) return letter;
  }
  return '\0';
}

TEST(HostPath, KeepsTheDriveAndUsesTheBackslash) {
  const struct {
    std::optional<std::string> drive;
    const char* path;
    const char* host;
  } cases[] = {
      {"N:", "\\glue\\glue.bat", "N:\\glue\\glue.bat"},
      {"N:", "/glue/glue.bat", "N:\\glue\\glue.bat"},
      {"N:", "glue.bat", "N:glue.bat"},  // the drive's current directory, as DOS reads it
      {std::nullopt, "glue/part1.bat", "glue\\part1.bat"},
      {std::nullopt, "part1.bat", "part1.bat"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(hostPath(each.drive, each.path), each.host) << each.path;
  }
}

TEST(DosDrive, IsAnyDriveTheSystemHas) {
  EXPECT_EQ(dosDriveRoot('c'), "C:");
  EXPECT_EQ(dosDriveRoot('C'), "C:");
  EXPECT_EQ(dosDriveRoot('1'), std::nullopt);
  const char unused = unusedDriveLetter();
  ASSERT_NE(unused, '\0');
  EXPECT_EQ(dosDriveRoot(unused), std::nullopt);
  // The Linux variable means nothing here.
  ASSERT_EQ(_putenv_s((std::string("DOS_DRIVE_") + unused).c_str(), "C:\\"), 0);
  EXPECT_EQ(dosDriveRoot(unused), std::nullopt);
  ASSERT_EQ(_putenv_s((std::string("DOS_DRIVE_") + unused).c_str(), ""), 0);
}

TEST(HostPathOfDosName, KeepsADriveThatExistsAndRefusesOneThatDoesNot) {
  EXPECT_EQ(hostPathOfDosName("c:\\glue\\part1.tga"), "C:\\glue\\part1.tga");
  EXPECT_EQ(hostPathOfDosName("glue/part1.tga"), "glue\\part1.tga");
  const std::string unused{unusedDriveLetter(), ':'};
  EXPECT_EQ(hostPathOfDosName(unused + "\\part1.tga"), std::nullopt);
}

// Windows finds a name whatever its case, so no lookup is needed and the name stays as written.
TEST(PathIgnoringCase, LeavesTheNameToTheSystem) {
  test_support::ScratchDirectory scratch;
  test_support::putFile("Chess.POV", "scene");
  EXPECT_EQ(pathIgnoringCase("chess.pov"), "chess.pov");
  EXPECT_EQ(test_support::fileBytes(pathIgnoringCase("chess.pov")), "scene");
  EXPECT_EQ(pathIgnoringCase("nothere.pov"), "nothere.pov");
}

}  // namespace
}  // namespace bandfarm
