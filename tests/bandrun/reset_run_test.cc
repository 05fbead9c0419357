/*
 * Runs the reset against a job held in memory and checks which files are left and what is
 * reported. The fixture lays out a job of two parts with the leavings of a run; a test then adds a
 * lock for part 2 and chooses whether the process it names is alive. That choice decides between a
 * full clean-up and a refusal that touches nothing.
 */
#include "bandrun/reset_run.h"

#include <gtest/gtest.h>

#include "bandrun/job_state.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

class Reset : public ::testing::Test {
 protected:
  Reset() {
    testing::putJob(host(), 2);
    // Names come in upper and lower case on purpose, since the reset has to find both `part1.tga`
    // and `PART2.TGA`; `notes.txt` belongs to no run and must survive.
    for (const char* name : {"chess.pov", "chess.TGA", "part1.tga", "PART2.TGA", "TGA1DONE.FLG",
                             "tga2done.flg", "part1.log", "part2.log", "notes.txt",
                             ".bandrun/part1.record", ".bandrun/part2.progress",
                             ".bandrun/slurm-jobs"}) {
      host().files[std::string("/job/") + name] = "x";
    }
  }
  testing::MemoryHost& host() { return memory.host; }
  void lockedBy(long long process) {
    host().files["/job/" + partLockPath(2)] =
        "computer=here\nprocess=" + std::to_string(process) + "\nsince=0\n";
  }
  // Dropping 5 characters removes the leading "/job/", so this works only while all the files lie
  // below that directory.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& [path, bytes] : memory.host.files) all.push_back(path.substr(5));
    return all;
  }

  testing::MemoryMachine memory;
};

TEST_F(Reset, RemovesTheRunsFilesAndKeepsTheJobsSceneAndPicture) {
  // The process is not entered in `alive`, so the lock doesn't hold the reset back and is removed
  // as the fourth of the "locks and records", beside the record, the progress file and the Slurm
  // jobs file.
  lockedBy(4242);  // a run that died
  EXPECT_EQ(runReset(memory.machine), std::nullopt);
  EXPECT_EQ(names(), (std::vector<std::string>{"chess.TGA", "chess.pov", "glue.bat", "notes.txt",
                                               "part1.bat", "part2.bat"}));
  EXPECT_EQ(memory.console.output,
            "bandrun: reset: removed 2 flag files, 2 band images, 2 logs, 4 locks and records\n");
}

TEST_F(Reset, IsRefusedWhileAPartIsBeingRenderedAndRemovesNothing) {
  lockedBy(4242);
  host().alive.insert(4242);
  // Taken after the lock is written, so the later comparison also proves that the lock itself was
  // kept.
  const std::vector<std::string> before = names();
  const Outcome refused = runReset(memory.machine);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, kExitFailed);
  EXPECT_EQ(refused->message.find("bandrun: part 2 is being rendered (computer here, process 4242, "
                                  "since "),
            0u)
      << refused->message;
  EXPECT_NE(refused->message.find("): nothing was reset"), std::string::npos);
  EXPECT_EQ(names(), before);
}

}  // namespace
}  // namespace bandrun
