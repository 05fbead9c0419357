/*
 * Runs the glue on a job held in memory and checks its whole course: waiting for the flags,
 * starting bandcat, removing the flags and calling the process hook. Files, pauses, started
 * programs and console output are recorded by the memory machine, so each test arranges the files,
 * runs once or twice and then reads the records. A failure of bandcat stops the run before the
 * flags are touched, while a failing hook leaves them removed.
 */
#include "bandrun/glue_run.h"

#include <gtest/gtest.h>

#include <numeric>

#include "bandrun/flag_wait.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

class GlueRun : public ::testing::Test {
 protected:
  GlueRun() { testing::putJob(host(), 3); }
  testing::MemoryHost& host() { return memory.host; }
  testing::ScriptedPrograms& programs() { return memory.programs; }
  // By default there is no time limit, so a test that leaves out a flag must let it appear later
  // or pass a limit.
  Outcome run(std::optional<int> timeout = std::nullopt) {
    return runGlue(memory.machine, kGlueFileName, timeout);
  }
  // The name is written just as given, which lets a test choose capitals, lower case or a mixture.
  void flag(const std::string& name) { host().files["/job/" + name] = "Done. \r\n"; }
  // Adds up the recorded pauses in milliseconds.
  int waited() const {
    return std::accumulate(memory.host.pauses.begin(), memory.host.pauses.end(), 0);
  }

  testing::MemoryMachine memory;
};

TEST_F(GlueRun, WaitsForEveryFlagWithItsCaseIgnoredPausingBetweenLooks) {
  // The parts write capitals, glue.bat names the flags in lower case.
  flag("TGA1DONE.FLG");
  // Each flag comes right after a look, so the next look is the first to see it.
  host().onLook = [this](int look) {
    // Part 3's flag is there from look 4 on and part 2's from look 6 on, so the glue makes six
    // looks with five pauses between them.
    if (look == 3) flag("TGA3DONE.FLG");
    if (look == 5) flag("Tga2Done.Flg");
  };
  EXPECT_EQ(run(), std::nullopt);
  // The round brackets matter: they make five equal entries, where braces would make a list of the
  // two numbers.
  EXPECT_EQ(host().pauses, (std::vector<int>(5, kLookIntervalMilliseconds)));
  // The waiting message names what the first look missed and is not repeated when part 3 arrives.
  EXPECT_EQ(memory.console.output,
            "bandrun: waiting for part 2, part 3 to finish\n"
            "bandrun: the picture chess.TGA is complete\n");
  // The bands keep the order of the bandcat line, although part 3 finished before part 2.
  EXPECT_EQ(programs().started,
            (std::vector<Words>{{"bandcat", "chess", "part1.tga", "part2.tga", "part3.tga"}}));
}

TEST_F(GlueRun, SaysNothingOfWaitingWhenEveryFlagIsThere) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_TRUE(host().pauses.empty());
  EXPECT_EQ(memory.console.output, "bandrun: the picture chess.TGA is complete\n");
}

TEST_F(GlueRun, NamesTheMissingPartsWhenTheTimeIsUp) {
  flag("TGA1DONE.FLG");
  const Outcome failed = run(1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, kExitFailed);
  EXPECT_EQ(failed->message,
            "bandrun: after 1 s still no flag file from part 2 (tga2done.flg), part 3 "
            "(tga3done.flg)\n");
  // The pauses come to exactly the limit of one second.
  EXPECT_EQ(waited(), 1000);
  EXPECT_TRUE(programs().started.empty());
}

// No flag exists here, so the single look fails and the glue gives up without a pause.
TEST_F(GlueRun, ATimeoutOfZeroLooksOnce) {
  const Outcome failed = run(0);
  ASSERT_TRUE(failed);
  EXPECT_EQ(host().looks, 1);
  EXPECT_TRUE(host().pauses.empty());
}

TEST_F(GlueRun, TakesBandcatFromBesideBandrun) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  // With an executable bandcat in this directory, the full path is started; the tests without it
  // see the bare name bandcat.
  host().executables.insert("/opt/bandfarm/bandcat");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(programs().started[0][0], "/opt/bandfarm/bandcat");
}

TEST_F(GlueRun, RunsTheHookWithTheSceneNameAndRemovesOnlyTheFlags) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "tga3done.flg"}) flag(name);
  host().files["/job/part1.tga"] = "band";
  host().executables.insert("/job/process.sh");
  EXPECT_EQ(run(), std::nullopt);
  // This stops the test before the second entry is read if the hook did not run.
  ASSERT_EQ(programs().started.size(), 2u);
  // The line in glue.bat says process.bat, but what runs is the script found in the job's
  // directory. The scene name is passed on as its argument.
  EXPECT_EQ(programs().started[1], (Words{"./process.sh", "chess"}));
  EXPECT_EQ(host().removed, (Words{"/job/TGA1DONE.FLG", "/job/TGA2DONE.FLG", "/job/tga3done.flg"}));
  EXPECT_TRUE(host().files.contains("/job/part1.tga"));
  EXPECT_TRUE(host().files.contains("/job/glue.bat"));
}

TEST_F(GlueRun, AnEditedDelLineRemovesNoMoreThanTheFlags) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  host().files["/job/glue.bat"] = testing::glueFile(3);
  const std::string::size_type del = host().files["/job/glue.bat"].find("del tga?done.flg");
  // The 16 characters replaced are exactly "del tga?done.flg". If that text were not found,
  // replace would throw instead of leaving the file unedited.
  host().files["/job/glue.bat"].replace(del, 16, "del *.*");
  host().files["/job/chess.TGA"] = "picture";
  EXPECT_EQ(run(), std::nullopt);
  // *.* would cover the picture, the bands and the batch files as well, yet just the three flags
  // go.
  EXPECT_EQ(host().removed.size(), 3u);
  EXPECT_TRUE(host().files.contains("/job/chess.TGA"));
}

TEST_F(GlueRun, PrefersProcessToProcessSh) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  host().executables.insert("/job/process.sh");
  host().executables.insert("/job/process");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(programs().started[1], (Words{"./process", "chess"}));
}

TEST_F(GlueRun, AHookThatIsNotExecutableIsNamed) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  // This file exists but is not entered among the executables, so it gets a warning and the search
  // goes on to process.sh.
  host().files["/job/process"] = "convert \"$1.TGA\" \"$1.png\"\n";
  host().files["/job/process.sh"] = "";
  host().executables.insert("/job/process.sh");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(memory.console.failures,
            "bandrun: warning: the process hook process is not executable and does not run "
            "(chmod +x process)\n");
  EXPECT_EQ(programs().started[1], (Words{"./process.sh", "chess"}));

  // The second run starts from a clean record, so the text found below cannot stem from the first.
  // The flags have to be written again because the first run removed them.
  memory.console.failures.clear();
  host().executables.clear();
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_NE(memory.console.failures.find("hook process.sh is not executable"), std::string::npos);
}

TEST_F(GlueRun, AFailedBandcatKeepsTheFlagsAndSkipsTheHook) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  host().executables.insert("/job/process");
  // The scripted bandcat ends with status 1, and the glue hands that status on as its own.
  programs().actions["bandcat"] = [](const Words&) { return exitedWith(1); };
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 1);
  EXPECT_EQ(failed->message, "bandrun: bandcat ended with status 1: the picture is not complete\n");
  EXPECT_EQ(programs().started.size(), 1u);
  // The flags stay, so a later glue still finds the parts finished.
  EXPECT_TRUE(host().removed.empty());
}

TEST_F(GlueRun, AFailedHookIsAFailureAfterTheFlagsAreGone) {
  for (const char* name : {"TGA1DONE.FLG", "TGA2DONE.FLG", "TGA3DONE.FLG"}) flag(name);
  host().executables.insert("/job/process");
  // The action is registered under the plain name, though the program is started as ./process.
  programs().actions["process"] = [](const Words&) { return exitedWith(4); };
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 4);
  EXPECT_EQ(failed->message, "bandrun: the process hook ./process ended with status 4\n");
  // The picture was complete before the hook ran, so its failure does not keep the flags.
  EXPECT_EQ(host().removed.size(), 3u);
}

TEST_F(GlueRun, AMissingGlueFileIsNamed) {
  host().files.erase("/job/glue.bat");
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "bandrun: cannot read glue.bat: No such file or directory\n");
}

}  // namespace
}  // namespace bandrun
