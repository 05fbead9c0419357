/*
 * Runs single parts through runPart on a machine held in memory and checks what a part does in
 * order: read its batch file, render, write its flag and, for the last part, glue. Programs are
 * scripted, so the tests look at the arguments they were started with, the files left behind and
 * the returned outcome. An empty outcome means success; otherwise it carries the exit status and
 * the message. A refusal before the render leaves no flag, while a failed render does leave one.
 */
#include "bandrun/part_run.h"

#include <gtest/gtest.h>

#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

class PartRun : public ::testing::Test {
 protected:
  PartRun() { testing::putJob(host(), 3); }
  testing::MemoryHost& host() { return memory.host; }
  testing::ScriptedPrograms& programs() { return memory.programs; }
  // Gluing is on by default but concerns only the last part, so runs of parts 1 and 2 start one
  // program each.
  Outcome run(int part, bool glue = true) { return runPart(memory.machine, part, glue); }

  testing::MemoryMachine memory;
};

TEST_F(PartRun, RunsTheDosRenderLineThroughBandrenderAndSaysSoOnce) {
  // Puts a bandrender beside bandrun, which is then started by its full path.
  host().executables.insert("/opt/bandfarm/bandrender");
  EXPECT_EQ(run(1), std::nullopt);
  EXPECT_EQ(run(2), std::nullopt);
  ASSERT_EQ(programs().started.size(), 2u);
  // The DOS name POVRAY becomes two words, the program bandrender and its argument povray; the
  // options follow unchanged and in their order.
  EXPECT_EQ(programs().started[0],
            (Words{"/opt/bandfarm/bandrender", "povray", "-p", "-a", "-v", "+d", "-w64", "-h48",
                   "-ichess.pov", "-opart1.tga", "-s0", "-e16"}));
  // The notice comes once although two parts ran, because both runs share one machine.
  EXPECT_EQ(memory.console.output,
            "bandrun: the render line names the DOS renderer POVRAY; it runs as bandrender povray\n"
            "bandrun: part 1 rendered in 0:00\n"
            "bandrun: part 2 rendered in 0:00\n");
  // The blank before the line end is what DOS writes for "echo Done. > file", which echoes
  // everything up to the redirection sign.
  EXPECT_EQ(host().files.at("/job/TGA1DONE.FLG"), "Done. \r\n");
  EXPECT_EQ(host().files.at("/job/TGA2DONE.FLG"), "Done. \r\n");
}

TEST_F(PartRun, TakesBandrenderFromThePathWhenItIsNotBesideBandrun) {
  EXPECT_EQ(run(1), std::nullopt);
  EXPECT_EQ(programs().started[0][0], "bandrender");
}

// A bare bandrender is still looked up beside bandrun, but a name with a directory is kept even
// when there is one there. Neither line names the DOS renderer, so no notice is printed.
TEST_F(PartRun, RunsABandrenderLineAsItStands) {
  host().files["/job/part1.bat"] = testing::crlf(
      {"rem part1.bat", "bandrender povray +a0.3 -w64 -h48 -ichess.pov -opart1.tga -s0 -e16",
       "echo Done. > TGA1DONE.FLG"});
  host().files["/job/part2.bat"] =
      testing::crlf({"rem part2.bat",
                     "/usr/local/bin/bandrender povray -w64 -h48 -ichess.pov -opart2.tga -s16 -e32",
                     "echo Done. > TGA2DONE.FLG"});
  host().executables.insert("/opt/bandfarm/bandrender");
  EXPECT_EQ(run(1), std::nullopt);
  EXPECT_EQ(run(2), std::nullopt);
  EXPECT_EQ(programs().started[0], (Words{"/opt/bandfarm/bandrender", "povray", "+a0.3", "-w64",
                                          "-h48", "-ichess.pov", "-opart1.tga", "-s0", "-e16"}));
  EXPECT_EQ(programs().started[1][0], "/usr/local/bin/bandrender");
  EXPECT_EQ(memory.console.output,
            "bandrun: part 1 rendered in 0:00\nbandrun: part 2 rendered in 0:00\n");
}

// The renderer's own status, 3, is passed on instead of bandrun's general one, so a calling script
// can tell failures apart.
TEST_F(PartRun, WritesTheFlagOfAFailedRenderAndEndsWithTheRenderersStatus) {
  programs().actions["bandrender"] = [](const Words&) { return exitedWith(3); };
  const Outcome failed = run(2);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 3);
  EXPECT_EQ(failed->message,
            "bandrun: part 2: the render failed: bandrender povray ended with status 3;"
            " its log: part2.log\n");
  // The flag still appears, for a DOS glue.bat that only asks whether it exists.
  EXPECT_EQ(host().files.at("/job/TGA2DONE.FLG"),
            "FAILED bandrender povray ended with status 3\r\n");
}

TEST_F(PartRun, ARendererThatCannotStartIsAFailedRender) {
  programs().missing.insert("bandrender");
  const Outcome failed = run(1);
  ASSERT_TRUE(failed);
  // The status a shell gives for a command it cannot find.
  EXPECT_EQ(failed->status, 127);
  EXPECT_EQ(failed->message,
            "bandrun: part 1: the render failed: bandrender povray could not start: not found;"
            " its log: part1.log\n");
  EXPECT_TRUE(host().files.contains("/job/TGA1DONE.FLG"));
}

TEST_F(PartRun, ARenderEndedByASignalGivesTheShellsStatus) {
  programs().actions["bandrender"] = [](const Words&) {
    return ProgramEnd{EndKind::signalled, 15, ""};
  };
  const Outcome failed = run(1);
  ASSERT_TRUE(failed);
  // A shell reports 128 plus the signal: 128 + 15 = 143.
  EXPECT_EQ(failed->status, 143);
  EXPECT_EQ(failed->message,
            "bandrun: part 1: the render failed: bandrender povray was ended by signal 15;"
            " its log: part1.log\n");
}

// The render itself succeeds here. The part fails all the same, since without its flag the glue
// would never learn that it is done.
TEST_F(PartRun, AFlagThatCannotBeWrittenFailsThePart) {
  host().unwritable.insert("/job/TGA1DONE.FLG");
  const Outcome failed = run(1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, kExitFailed);
  EXPECT_EQ(failed->message,
            "bandrun: part 1: cannot write its flag file TGA1DONE.FLG: Read-only file system\n");
}

TEST_F(PartRun, TheLastPartGluesOnceEveryFlagIsThere) {
  // These stand for parts finished by other runs; part 3 writes its own flag before the glue looks
  // for all three.
  host().files["/job/TGA1DONE.FLG"] = "Done. \r\n";
  host().files["/job/TGA2DONE.FLG"] = "Done. \r\n";
  EXPECT_EQ(run(3), std::nullopt);
  ASSERT_EQ(programs().started.size(), 2u);
  EXPECT_EQ(programs().started[1],
            (Words{"bandcat", "chess", "part1.tga", "part2.tga", "part3.tga"}));
  // The flags go once the picture is glued, so that a later run does not take them for its own.
  for (int part = 1; part <= 3; ++part) {
    EXPECT_FALSE(host().files.contains("/job/TGA" + std::to_string(part) + "DONE.FLG"));
  }
}

TEST_F(PartRun, TheLastPartChangesToTheGlueDirectoryOnItsDrive) {
  // bandjobs ran in the glue directory, which the DOS computers see as c:\glue; the part
  // runs there too, so that its flag is where the glue looks.
  host().drives['C'] = "/share";
  // Replaces the directories set up by the fixture, so a step that still went to /job would not
  // find its place.
  host().directories = {"/share/glue"};
  host().directory = "/share/glue";
  host().files["/share/glue/part1.bat"] = testing::partFile(1, 2, "c:\\glue\\");
  host().files["/share/glue/part2.bat"] = testing::partFile(2, 2, "c:\\glue\\");
  host().files["/share/glue/glue.bat"] = testing::glueFile(2, true);
  host().files["/share/glue/TGA1DONE.FLG"] = "Done. \r\n";
  EXPECT_EQ(run(2), std::nullopt);
  EXPECT_EQ(testing::jobFiles(host().written), Words{"/share/glue/TGA2DONE.FLG"});
  EXPECT_EQ(host().directory, "/share/glue");
  EXPECT_EQ(programs().started.size(), 2u);
  // Part 1's flag was placed by hand and part 2's written by the run; both are found and removed
  // in the same directory.
  EXPECT_EQ(testing::jobFiles(host().removed),
            (Words{"/share/glue/TGA1DONE.FLG", "/share/glue/TGA2DONE.FLG"}));
}

TEST_F(PartRun, ALastPartWhoseRenderFailedDoesNotGlue) {
  programs().actions["bandrender"] = [](const Words&) { return exitedWith(1); };
  EXPECT_TRUE(run(3));
  // The one program is the render: a failed last part writes its flag and stops before bandcat.
  EXPECT_EQ(programs().started.size(), 1u);
  EXPECT_TRUE(host().files.contains("/job/TGA3DONE.FLG"));
}

TEST_F(PartRun, WithoutGlueTheLastPartStopsAfterItsFlag) {
  EXPECT_EQ(run(3, false), std::nullopt);
  EXPECT_EQ(programs().started.size(), 1u);
  EXPECT_TRUE(host().files.contains("/job/TGA3DONE.FLG"));
}

// The job has three parts, so part 4 has no batch file, and this is noticed before anything
// starts.
TEST_F(PartRun, AMissingPartFileIsNamed) {
  const Outcome failed = run(4);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "bandrun: cannot read part4.bat: No such file or directory\n");
  EXPECT_TRUE(programs().started.empty());
}

TEST_F(PartRun, AGlueDirectoryOnAMissingDriveIsNamed) {
  // No drive Q is set up. The message drops the closing backslash and names the variable that
  // would supply the drive.
  host().files["/job/part3.bat"] = testing::partFile(3, 3, "q:\\glue\\");
  const Outcome failed = run(3);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: part3.bat: q:\\glue is on drive q:, which does not exist here (DOS_DRIVE_Q "
            "names no directory)\n");
}

// The whole file is checked before any of it runs, so the valid render line after the bad one is
// not reached. No flag is written either, unlike after a failed render.
TEST_F(PartRun, ARefusedLineStopsThePartBeforeItRenders) {
  host().files["/job/part1.bat"] =
      testing::crlf({"rem part1.bat", "del *.*", "POVRAY -s0 -e4", "echo Done. > TGA1DONE.FLG"});
  const Outcome failed = run(1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: part1.bat, line 2: not a line of a part batch file: del *.*\n");
  EXPECT_TRUE(programs().started.empty());
  EXPECT_FALSE(host().files.contains("/job/TGA1DONE.FLG"));
}

TEST_F(PartRun, FindsAPartFileWhoseNameDiffersInCase) {
  // Moves the file to its upper-case name, as a DOS computer may write it; the original must go,
  // or the exact name would still be found.
  host().files["/job/PART1.BAT"] = host().files.at("/job/part1.bat");
  host().files.erase("/job/part1.bat");
  EXPECT_EQ(run(1), std::nullopt);
  EXPECT_EQ(programs().started.size(), 1u);
}

}  // namespace
}  // namespace bandrun
