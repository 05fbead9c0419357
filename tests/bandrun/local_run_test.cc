/*
 * Runs whole local jobs on a machine in memory and checks which programs were started, which files
 * were written or removed, and how a failure is told. A test first puts a job's batch files in
 * /job, then scripts how programs end or changes the files, and only then calls run. The scripted
 * programs end with status 0, in the order they are waited for, unless a test says otherwise.
 */
#include "bandrun/local_run.h"

#include <gtest/gtest.h>

#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

// GoogleTest makes a new fixture for each test, so the records in memory start empty every time.
class LocalRun : public ::testing::Test {
 protected:
  testing::MemoryHost& host() { return memory.host; }
  testing::ScriptedPrograms& programs() { return memory.programs; }
  Outcome run(std::optional<int> jobs = std::nullopt) { return runLocal(memory.machine, {jobs}); }
  static bool isBandcat(const Words& arguments) { return arguments[0] == "bandcat"; }
  std::size_t bandcatRuns() const {
    return static_cast<std::size_t>(
        std::count_if(memory.programs.started.begin(), memory.programs.started.end(), isBandcat));
  }

  testing::MemoryMachine memory;
};

TEST_F(LocalRun, RendersEveryPartAtOnceThenGlues) {
  testing::putJob(host(), 3);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(programs().mostAtOnce, 3);
  ASSERT_EQ(programs().started.size(), 4u);
  EXPECT_EQ(programs().started[3],
            (Words{"bandcat", "chess", "part1.tga", "part2.tga", "part3.tga"}));
  EXPECT_EQ(std::count(memory.console.output.begin(), memory.console.output.end(), '\n'), 5)
      << memory.console.output;  // the DOS renderer said once, each part's end, the picture
  // These are the flags that the glue file's del line matches. MemoryHost records a removal only
  // when the file was there, so this also shows that all three had been written.
  EXPECT_EQ(testing::jobFiles(host().removed).size(), 3u);
}

TEST_F(LocalRun, RendersAtMostJobsPartsAtATime) {
  testing::putJob(host(), 9);
  EXPECT_EQ(run(2), std::nullopt);
  EXPECT_EQ(programs().mostAtOnce, 2);
  // Nine renders and one bandcat.
  EXPECT_EQ(programs().started.size(), 10u);
  EXPECT_EQ(bandcatRuns(), 1u);
}

TEST_F(LocalRun, WritesEachFlagAsItsPartEnds) {
  testing::putJob(host(), 3);
  // Part 3 ends first, then part 1, then part 2.
  programs().endFirst = [](const Words& arguments) {
    // A part's -e is its number times 16, so -e48 is part 3 and -e16 is part 1. waitForAny keeps
    // the last match among the running ones, which puts part 3 before part 1; part 2 matches
    // neither and ends when it is left alone.
    return arguments.back() == "-e48" || arguments.back() == "-e16";
  };
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(testing::jobFiles(host().written),
            (Words{"/job/TGA3DONE.FLG", "/job/TGA1DONE.FLG", "/job/TGA2DONE.FLG"}));
}

TEST_F(LocalRun, AFailedPartStopsTheGlueAndIsNamed) {
  testing::putJob(host(), 3);
  programs().actions["bandrender"] = [](const Words& arguments) {
    // -e32 is part 2. Its status, 2, must come back as the status of the whole run.
    return exitedWith(arguments.back() == "-e32" ? 2 : 0);
  };
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 2);
  EXPECT_EQ(failed->message,
            "bandrun: part 2: the render failed: bandrender povray ended with status 2;"
            " its log: part2.log\n");
  EXPECT_EQ(bandcatRuns(), 0u);
  // Every part's flag, the failed one's too.
  EXPECT_EQ(testing::jobFiles(host().written).size(), 3u);
}

TEST_F(LocalRun, NamesEveryFailedPartWithTheFirstOnesStatus) {
  testing::putJob(host(), 3);
  // A missing program fails in start itself, so there is no child to wait for; the run must still
  // go on to report all three parts.
  programs().missing.insert("bandrender");
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 127);
  EXPECT_EQ(failed->message,
            "bandrun: part 1: the render failed: bandrender povray could not start: not found;"
            " its log: part1.log\n"
            "bandrun: part 2: the render failed: bandrender povray could not start: not found;"
            " its log: part2.log\n"
            "bandrun: part 3: the render failed: bandrender povray could not start: not found;"
            " its log: part3.log\n");
}

TEST_F(LocalRun, LeavesOutPartFilesOfAnEarlierLargerJob) {
  testing::putJob(host(), 4);
  // This overwrites part1.bat, part2.bat and glue.bat. Part 2 is now the one that calls the glue,
  // which marks where the job ends.
  testing::putJob(host(), 2);  // part3.bat and part4.bat stay from the earlier job
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(programs().started.size(), 3u);
  EXPECT_EQ(programs().started[2], (Words{"bandcat", "chess", "part1.tga", "part2.tga"}));
}

TEST_F(LocalRun, RefusesAJobWhosePartsNeverCallTheGlue) {
  testing::putJob(host(), 3);
  // partFile puts the call of glue.bat in the last part alone, so the two files left have none.
  host().files.erase("/job/part3.bat");
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: no part batch file of part1.bat ... part2.bat calls the glue batch file\n");
  EXPECT_TRUE(programs().started.empty());
}

TEST_F(LocalRun, RefusesTheJobBeforeAnyRenderWhenALaterPartHasAForeignLine) {
  testing::putJob(host(), 3);
  host().files["/job/part3.bat"] += "goto WAIT\r\n";
  const Outcome failed = run();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: part3.bat, line 5: not a line of a part batch file: goto WAIT\n");
  EXPECT_TRUE(programs().started.empty());
}

}  // namespace
}  // namespace bandrun
