#include "bandrun/slurm_run.h"

#include <gtest/gtest.h>

#include <deque>

#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

std::string task(int part, const std::string& state, const std::string& exitCode = "0:0") {
  return "JobId=" + std::to_string(40 + part) +
         " ArrayJobId=41 ArrayTaskId=" + std::to_string(part) + " JobState=" + state +
         " Reason=None ExitCode=" + exitCode + " StdOut=/job/bandrun-41-" + std::to_string(part) +
         ".out\n";
}

std::string glue(const std::string& state, const std::string& reason = "None",
                 const std::string& exitCode = "0:0") {
  return "JobId=42 JobName=bandrun-glue JobState=" + state + " Reason=" + reason +
         " ExitCode=" + exitCode + " StdOut=/job/bandrun-42-glue.out\n";
}

// sbatch gives 41 and 42; each look at a job shows the next of its scripted states, the last
// one for good.
class SlurmRun : public ::testing::Test {
 protected:
  SlurmRun() {
    testing::putJob(memory.host, 3);
    memory.programs.collect = [this](const Words& arguments, std::string& output) {
      if (arguments[0] == "sbatch") {
        output = std::to_string(41 + submissions++) + "\n";
        return sbatchEnd;
      }
      output = nextState(arguments.back() == "41" ? partStates : glueStates);
      return ProgramEnd{};
    };
  }
  static std::string nextState(std::deque<std::string>& states) {
    std::string state = states.front();
    if (states.size() > 1) states.pop_front();
    return state;
  }
  Outcome run(bool wait, const Words& options = {}) {
    return runSlurm(memory.machine, wait, options);
  }

  testing::MemoryMachine memory;
  int submissions = 0;
  ProgramEnd sbatchEnd;
  std::deque<std::string> partStates;
  std::deque<std::string> glueStates;
};

TEST_F(SlurmRun, SubmitsThePartsAndTheGlueAndPrintsTheirIds) {
  EXPECT_EQ(run(false, {"--partition=render"}), std::nullopt);
  ASSERT_EQ(memory.programs.started.size(), 2u);
  EXPECT_EQ(memory.programs.started[0][3], "--array=1-3");
  EXPECT_EQ(memory.programs.started[0][4], "--chdir=/job");
  EXPECT_EQ(memory.programs.started[0][6], "--partition=render");
  EXPECT_EQ(memory.programs.started[1][3], "--dependency=afterok:41");
  EXPECT_EQ(memory.programs.started[1][5], "--chdir=/job");
  EXPECT_EQ(memory.console.output,
            "bandrun: parts 1-3: Slurm job 41 (tasks 41_1 ... 41_3); glue: Slurm job 42\n");
}

TEST_F(SlurmRun, TheGlueJobRunsInTheGlueDirectory) {
  memory.host.drives['N'] = "/share";
  memory.host.files["/job/part3.bat"] = testing::partFile(3, 3, "n:\\glue\\");
  EXPECT_EQ(run(false), std::nullopt);
  EXPECT_EQ(memory.programs.started[1][5], "--chdir=/share/glue");
}

TEST_F(SlurmRun, FollowsEachPartToItsEndAndEndsWithTheGlue) {
  partStates = {"JobId=41 ArrayJobId=41 ArrayTaskId=1-3 JobState=PENDING ExitCode=0:0\n",
                task(1, "RUNNING") + task(2, "RUNNING") + task(3, "RUNNING"),
                task(1, "RUNNING") + task(2, "COMPLETED") + task(3, "RUNNING"),
                task(1, "COMPLETED") + task(2, "COMPLETED") + task(3, "COMPLETED")};
  glueStates = {glue("PENDING", "Dependency"), glue("PENDING", "Dependency"),
                glue("PENDING", "Dependency"), glue("RUNNING"), glue("COMPLETED")};
  EXPECT_EQ(run(true), std::nullopt);
  EXPECT_EQ(memory.console.output,
            "bandrun: parts 1-3: Slurm job 41 (tasks 41_1 ... 41_3); glue: Slurm job 42\n"
            "bandrun: part 2: COMPLETED\n"
            "bandrun: part 1: COMPLETED\n"
            "bandrun: part 3: COMPLETED\n"
            "bandrun: glue: COMPLETED; its log: /job/bandrun-42-glue.out\n");
  EXPECT_FALSE(memory.host.pauses.empty());
  for (const int pause : memory.host.pauses) EXPECT_EQ(pause, kFollowIntervalMilliseconds);
}

TEST_F(SlurmRun, AFailedPartIsNamedWithItsLogAndTheCancelledGlue) {
  partStates = {task(1, "COMPLETED") + task(2, "FAILED", "3:0") + task(3, "RUNNING"),
                task(1, "COMPLETED") + task(2, "FAILED", "3:0") + task(3, "COMPLETED")};
  glueStates = {glue("CANCELLED", "DependencyNeverSatisfied")};
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 3);
  EXPECT_EQ(failed->message,
            "bandrun: part 2 failed: FAILED, exit code 3:0; its log: /job/bandrun-41-2.out\n"
            "bandrun: the glue job 42 was cancelled (DependencyNeverSatisfied): no picture\n");
  EXPECT_NE(memory.console.output.find("bandrun: part 3: COMPLETED\n"), std::string::npos);
}

TEST_F(SlurmRun, AFailedGlueEndsWithItsStatus) {
  partStates = {task(1, "COMPLETED") + task(2, "COMPLETED") + task(3, "COMPLETED")};
  glueStates = {glue("FAILED", "NonZeroExitCode", "1:0")};
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 1);
  EXPECT_EQ(failed->message,
            "bandrun: the glue job 42 failed: FAILED, exit code 1:0; its log: "
            "/job/bandrun-42-glue.out\n");
}

TEST_F(SlurmRun, TasksCancelledBeforeTheyStartedEndTogether) {
  partStates = {
      "JobId=41 ArrayJobId=41 ArrayTaskId=1-3 JobState=CANCELLED Reason=None "
      "ExitCode=0:0\n"};
  glueStates = {glue("CANCELLED", "DependencyNeverSatisfied")};
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_NE(failed->message.find("part 1 failed: CANCELLED"), std::string::npos);
  EXPECT_NE(failed->message.find("part 3 failed: CANCELLED"), std::string::npos);
}

TEST_F(SlurmRun, ARefusedSubmissionIsNamed) {
  sbatchEnd = exitedWith(1);
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: sbatch ended with status 1: the parts job was not submitted\n");
  EXPECT_EQ(memory.programs.started.size(), 1u);
}

TEST_F(SlurmRun, AJobThatSlurmNoLongerKnowsIsAFailure) {
  memory.programs.collect = [this](const Words& arguments, std::string& output) {
    if (arguments[0] == "sbatch") output = std::to_string(41 + submissions++) + "\n";
    return arguments[0] == "sbatch" ? ProgramEnd{} : exitedWith(1);
  };
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: scontrol show job 41 ended with status 1: the job cannot be followed\n");
}

}  // namespace
}  // namespace bandrun
