/*
 * Runs the Slurm side of bandrun against a machine held in memory, where a scripted callback plays
 * sbatch and scontrol. A test fills the queues of job states, calls runSlurm or slurmJobStates,
 * and then compares the command lines started, the console text, the recorded job file, the pauses
 * and the stop text. Submission comes first, with the parts as one array job and the glue as a
 * second job that depends on it; following then looks at both until they end. A test that follows
 * jobs through the fixture's callback must fill both queues beforehand, because a look takes the
 * front of a queue without checking that there is one.
 */
#include "bandrun/slurm_run.h"

#include <gtest/gtest.h>

#include <deque>

#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

// One line of a scontrol reply, ended by a newline so that several can be joined into one answer.
// task(2, "RUNNING") reads JobId=42, ArrayJobId=41, ArrayTaskId=2: that JobId is also the glue
// job's number, so a part can be recognised only by its array fields, not by its JobId.
std::string task(int part, const std::string& state, const std::string& exitCode = "0:0") {
  return "JobId=" + std::to_string(40 + part) +
         " ArrayJobId=41 ArrayTaskId=" + std::to_string(part) + " JobState=" + state +
         " Reason=None ExitCode=" + exitCode + " StdOut=/job/bandrun-41-" + std::to_string(part) +
         ".out\n";
}

// Unlike a part's line this has no array fields. The reason matters for a pending or cancelled
// glue, where it says what the job waited for.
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
    // The callback reads the queues and sbatchEnd when it is called, so a test may set them after
    // the fixture is built. Tests that need other answers replace the whole callback.
    memory.programs.collect = [this](const Words& arguments, std::string& output) {
      if (arguments[0] == "sbatch") {
        // The first submission prints 41 and the second 42. The number is written even when
        // sbatchEnd is a failure, so a refused submission has to be noticed by its exit status and
        // not by an empty output.
        output = std::to_string(41 + submissions++) + "\n";
        return sbatchEnd;
      }
      // The job asked about is the last word of the command. Only 41 draws from the parts' queue;
      // every other question draws from the glue's.
      output = nextState(arguments.back() == "41" ? partStates : glueStates);
      return ProgramEnd{};
    };
  }
  // A queue of A, B answers A, B, B, B and so on, so a test need not know how often a finished job
  // is looked at. The queue must not be empty.
  static std::string nextState(std::deque<std::string>& states) {
    std::string state = states.front();
    if (states.size() > 1) states.pop_front();
    return state;
  }
  // Their bands hold exactly their rows, newer than the batch files.
  void partsOneAndThreeDone() {
    // Part 1 starts at row 16 * 0 = 0 and part 3 at row 16 * 2 = 32. Part 2 gets no band and is
    // the one left to render.
    for (const int part : {1, 3}) {
      memory.host.writeFile("/job/part" + std::to_string(part) + ".tga",
                            testing::bandImage(64, 16 * (part - 1), 16));
    }
  }
  // Fields not named here keep their defaults, so tests of resume, follow and parsable build their
  // own request.
  Outcome run(bool wait, const Words& options = {}) {
    return runSlurm(memory.machine, SlurmRequest{.wait = wait, .sbatchOptions = options});
  }

  testing::MemoryMachine memory;
  int submissions = 0;
  // Left at its default it means success, and it applies to sbatch alone.
  ProgramEnd sbatchEnd;
  std::deque<std::string> partStates;
  std::deque<std::string> glueStates;
};

// The positions are part of the check: the user's option comes after bandrun's own. The glue's
// dependency carries the id that the first sbatch printed, which is why the parts must be
// submitted first; afterok lets Slurm start the glue only once all tasks have ended with status 0.
TEST_F(SlurmRun, SubmitsThePartsAndTheGlueAndPrintsTheirIds) {
  EXPECT_EQ(run(false, {"--partition=render"}), std::nullopt);
  ASSERT_EQ(memory.programs.started.size(), 2u);
  EXPECT_EQ(memory.programs.started[0][3], "--array=1-3");
  EXPECT_EQ(memory.programs.started[0][4], "--chdir=/job");
  EXPECT_EQ(memory.programs.started[0][7], "--partition=render");
  EXPECT_EQ(memory.programs.started[1][3], "--dependency=afterok:41");
  EXPECT_EQ(memory.programs.started[1][5], "--chdir=/job");
  EXPECT_EQ(memory.console.output,
            "bandrun: parts 1-3: Slurm job 41 (tasks 41_1 ... 41_3); glue: Slurm job 42\n");
}

TEST_F(SlurmRun, ResumeSubmitsOnlyThePartsNotDoneAndKeepsTheFlagsOfTheOthers) {
  partsOneAndThreeDone();
  // Slurm is scripted to know task 2 alone. Since the last state repeats for good, waiting for
  // parts 1 or 3 here would never end.
  partStates = {task(2, "COMPLETED")};
  glueStates = {glue("COMPLETED")};
  EXPECT_EQ(runSlurm(memory.machine, SlurmRequest{.wait = true, .resume = true}), std::nullopt);
  EXPECT_EQ(memory.programs.started[0][3], "--array=2");
  // The newlines on both sides pin the whole line, so a range such as 2-3 would not match. A later
  // follow reads this line to know which parts have a task.
  EXPECT_NE(memory.host.files.at("/job/.bandrun/slurm-jobs").find("\ntasks=2\n"),
            std::string::npos);
  EXPECT_TRUE(memory.host.files.contains("/job/TGA1DONE.FLG"));
  EXPECT_TRUE(memory.host.files.contains("/job/TGA3DONE.FLG"));
  EXPECT_NE(memory.console.output.find("bandrun: parts 2: Slurm job 41 (tasks 41_2); glue: Slurm "
                                       "job 42\n"),
            std::string::npos)
      << memory.console.output;
}

// A script reads the two ids from the output, so what is said about the kept parts has to go to
// the failures stream instead.
TEST_F(SlurmRun, ResumeParsablePrintsTheIdsAloneAndTheKeptPartsWithTheFailures) {
  partsOneAndThreeDone();
  EXPECT_EQ(runSlurm(memory.machine, SlurmRequest{.parsable = true, .resume = true}),
            std::nullopt);
  EXPECT_EQ(memory.console.output, "41\n42\n");
  EXPECT_NE(memory.console.failures.find("bandrun: part 1: done "), std::string::npos)
      << memory.console.failures;
  EXPECT_NE(memory.console.failures.find("bandrun: part 3: done "), std::string::npos);
}

TEST_F(SlurmRun, TheGlueJobRunsInTheGlueDirectory) {
  // Part 3's batch file names n:\glue\, and with drive N at /share that becomes /share/glue. The
  // glue must run there, while the parts run in /job.
  memory.host.drives['N'] = "/share";
  memory.host.files["/job/part3.bat"] = testing::partFile(3, 3, "n:\\glue\\");
  EXPECT_EQ(run(false), std::nullopt);
  EXPECT_EQ(memory.programs.started[1][5], "--chdir=/share/glue");
}

TEST_F(SlurmRun, FollowsEachPartToItsEndAndEndsWithTheGlue) {
  // Before its tasks start, Slurm shows the array as one line for the range 1-3. Part 2 ends at
  // the third look and is told then, once; parts 1 and 3 end at the fourth and are told in the
  // order of their numbers.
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
  // The loop below would pass on an empty list, so this makes sure that there were pauses to
  // compare.
  EXPECT_FALSE(memory.host.pauses.empty());
  for (const int pause : memory.host.pauses) EXPECT_EQ(pause, kFollowIntervalMilliseconds);
}

TEST_F(SlurmRun, AFailedPartIsNamedWithItsLogAndTheCancelledGlue) {
  // Slurm writes an exit code as status:signal, so 3:0 is status 3 without a signal. Part 3 is
  // still running when part 2 has failed, and following goes on until it has ended too.
  partStates = {task(1, "COMPLETED") + task(2, "FAILED", "3:0") + task(3, "RUNNING"),
                task(1, "COMPLETED") + task(2, "FAILED", "3:0") + task(3, "COMPLETED")};
  glueStates = {glue("CANCELLED", "DependencyNeverSatisfied")};
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 3);
  EXPECT_EQ(failed->message,
            "bandrun: part 2 failed: FAILED, exit code 3:0; its log: /job/bandrun-41-2.out\n"
            "bandrun: the glue job 42 was cancelled (DependencyNeverSatisfied): no picture\n");
  // Shows that the failure of part 2 did not cut the following short: this line can only come from
  // the second look.
  EXPECT_NE(memory.console.output.find("bandrun: part 3: COMPLETED\n"), std::string::npos);
}

TEST_F(SlurmRun, AFailedGlueEndsWithItsStatus) {
  partStates = {task(1, "COMPLETED") + task(2, "COMPLETED") + task(3, "COMPLETED")};
  // The status of the run is the first number of the glue's 1:0. All parts are complete, so the
  // message speaks of the glue alone.
  glueStates = {glue("FAILED", "NonZeroExitCode", "1:0")};
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 1);
  EXPECT_EQ(failed->message,
            "bandrun: the glue job 42 failed: FAILED, exit code 1:0; its log: "
            "/job/bandrun-42-glue.out\n");
}

TEST_F(SlurmRun, TasksCancelledBeforeTheyStartedEndTogether) {
  // One line covers three tasks and has to be spread over parts 1, 2 and 3, or the follow would
  // wait for tasks that never appear. The exit code is 0:0 although nothing was rendered, so the
  // state decides and not the code.
  partStates = {
      "JobId=41 ArrayJobId=41 ArrayTaskId=1-3 JobState=CANCELLED Reason=None "
      "ExitCode=0:0\n"};
  glueStates = {glue("CANCELLED", "DependencyNeverSatisfied")};
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_NE(failed->message.find("part 1 failed: CANCELLED"), std::string::npos);
  EXPECT_NE(failed->message.find("part 3 failed: CANCELLED"), std::string::npos);
}

// From the parts' submission on, a stop says what goes on without bandrun.
TEST_F(SlurmRun, AStopWhileSubmittingSaysWhatGoesOn) {
  std::vector<std::string> stopTexts;
  // Notes the stop text in force at each program start. Before the first sbatch nothing is in
  // Slurm and the text is empty; at the second, job 41 is already queued and would go on alone.
  // The comparison below also proves that exactly two programs were run.
  memory.programs.collect = [this, &stopTexts](const Words& arguments, std::string& output) {
    stopTexts.push_back(memory.programs.stopText);
    output = std::to_string(41 + submissions++) + "\n";
    return arguments[0] == "sbatch" ? ProgramEnd{} : exitedWith(1);
  };
  EXPECT_EQ(run(false), std::nullopt);
  EXPECT_EQ(stopTexts,
            (Words{"", "bandrun: the parts' Slurm job 41 goes on without its glue job; end it "
                       "with scancel 41\n"}));
  // With both jobs submitted and no wait asked for, nothing is left for a stop to explain.
  EXPECT_EQ(memory.programs.stopText, "");
}

TEST_F(SlurmRun, ARefusedSubmissionIsNamed) {
  // Without a parts job there is no id for the glue to depend on, so one start is all there may
  // be, and even with wait set no look at a job follows.
  sbatchEnd = exitedWith(1);
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: sbatch ended with status 1: the parts job was not submitted\n");
  EXPECT_EQ(memory.programs.started.size(), 1u);
}

TEST_F(SlurmRun, AJobThatSlurmNoLongerKnowsIsAFailure) {
  // Slurm's controller answers the ping but scontrol fails for the job. That combination means
  // that the job is gone, so asking again would not help and the run ends at once.
  memory.programs.collect = [this](const Words& arguments, std::string& output) {
    if (arguments[0] == "sbatch") output = std::to_string(41 + submissions++) + "\n";
    const bool ping = arguments.size() == 2 && arguments[1] == "ping";
    return arguments[0] == "sbatch" || ping ? ProgramEnd{} : exitedWith(1);
  };
  const Outcome failed = run(true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: scontrol show job 41 ended with status 1: the job cannot be followed\n");
}

TEST_F(SlurmRun, OptionsThatChangeTheJobsShapeAreRefusedBeforeAnythingIsSubmitted) {
  const struct {
    Words options;
    // The word the message must quote: the whole of --array=1-2, but only -a when the value is a
    // word of its own. --arr is refused as well, since long options may be shortened to a clear
    // prefix.
    std::string word;
    const char* reason;
  } kRefused[] = {
      {{"--array=1-2"}, "--array=1-2", "bandrun slurm -j N"},
      {{"-a", "1-2"}, "-a", "bandrun slurm -j N"},
      {{"--arr=1-2"}, "--arr=1-2", "bandrun slurm -j N"},
      {{"--dependency=afterok:7"}, "--dependency=afterok:7", "dependency on the parts"},
      {{"-d", "afterany:7"}, "-d", "dependency on the parts"},
      {{"--wrap=true"}, "--wrap=true", "commands"},
      {{"--chdir", "/tmp"}, "--chdir", "glue directory"},
      {{"-D/tmp"}, "-D/tmp", "glue directory"},
      {{"--hold"}, "--hold", "released"},
      {{"-H"}, "-H", "released"},
      {{"--test-only"}, "--test-only", "submits nothing"},
      {{"--wait"}, "--wait", "bandrun slurm --wait"},
      {{"-p", "render", "-W"}, "-W", "bandrun slurm --wait"},
  };
  for (const auto& refused : kRefused) {
    // Started programs pile up in the machine, so they are cleared for each case to let the empty
    // check below speak for this case alone.
    memory.programs.started.clear();
    const Outcome failed = run(false, refused.options);
    ASSERT_TRUE(failed) << refused.word;
    EXPECT_EQ(failed->status, kExitUsage);
    EXPECT_TRUE(failed->message.starts_with("bandrun: the sbatch option " + refused.word +
                                            " would change the job's shape: "))
        << failed->message;
    EXPECT_NE(failed->message.find(refused.reason), std::string::npos) << failed->message;
    EXPECT_TRUE(memory.programs.started.empty());
  }
  // Near misses that must pass: --wait-all-nodes begins like --wait, --hint shares its first
  // letter with --hold, and render is the value of -p.
  EXPECT_EQ(run(false, {"--wait-all-nodes=1", "--hint=compute_bound", "-p", "render"}),
            std::nullopt);
}

TEST_F(SlurmRun, AnExportThatDropsTheEnvironmentIsWarnedOf) {
  // A list without ALL drops the rest of the environment just as NONE does. It is only a warning,
  // as the nodes may have the programs on their own PATH, so the jobs are still submitted.
  for (const char* dropping : {"--export=NONE", "--export=SCENE_DIR"}) {
    memory.console.failures.clear();
    EXPECT_EQ(run(false, {dropping}), std::nullopt);
    EXPECT_EQ(memory.console.failures,
              std::string("bandrun: warning: ") + dropping +
                  " keeps this computer's PATH and DOS_DRIVE_* variables from the jobs: bandrun, "
                  "bandrender and bandcat must be on the nodes' own PATH\n");
  }
  memory.console.failures.clear();
  EXPECT_EQ(run(false, {"--export=ALL,SCENE_DIR=/srv"}), std::nullopt);
  EXPECT_EQ(memory.console.failures, "");
}

TEST_F(SlurmRun, AMissingLogDirectoryOfTheUsersOutputIsRefused) {
  const Outcome failed = run(false, {"-o", "logs/%x-%A_%a.out"});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: the log directory /job/logs does not exist: Slurm would end every task "
            "without a log; make it first\n");
  EXPECT_TRUE(memory.programs.started.empty());
  // An entry of this name is enough for the memory host to find the directory there.
  memory.host.files["/job/logs"] = "";
  EXPECT_EQ(run(false, {"-o", "logs/%x-%A_%a.out"}), std::nullopt);
  // The option and its value stay two words, the relative path is put below /job, and the %
  // patterns are left for Slurm to fill in. The user's words begin at 6 here and at 7 in the first
  // test, so one word fewer stands before them when the output is the user's own.
  EXPECT_EQ(memory.programs.started[0][6], "-o");
  EXPECT_EQ(memory.programs.started[0][7], "/job/logs/%x-%A_%a.out");
}

TEST_F(SlurmRun, TheJobsAreNamedAfterTheScene) {
  EXPECT_EQ(run(false), std::nullopt);
  EXPECT_EQ(memory.programs.started[0][2], "--job-name=chess-parts");
  EXPECT_EQ(memory.programs.started[1][2], "--job-name=chess-glue");
}

TEST_F(SlurmRun, RecordsTheJobIdsAndParsablePrintsThemAlone) {
  // The memory clock may move during the run, so the recorded time is held between its value
  // before and after instead of being compared with one number.
  const std::int64_t before = memory.host.wall;
  EXPECT_EQ(runSlurm(memory.machine, SlurmRequest{.parsable = true}), std::nullopt);
  EXPECT_EQ(memory.console.output, "41\n42\n");
  const std::optional<SlurmJobsRecord> recorded = recordedSlurmJobs(memory.machine);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->parts, "41");
  EXPECT_EQ(recorded->glue, "42");
  EXPECT_EQ(recorded->scene, "chess");
  EXPECT_GE(recorded->submitted, before);
  EXPECT_LE(recorded->submitted, memory.host.wall);
  EXPECT_EQ(memory.host.files.at("/job/.bandrun/slurm-jobs"),
            "glue=42\nparts=41\nscene=chess\nsubmitted=" +
                std::to_string(recorded->submitted) + "\ntasks=1-3\n");
}

TEST_F(SlurmRun, FollowFollowsTheRecordedJobsAgainAndAStopSaysTheyGoOn) {
  // A record without a tasks line stands for every part of the job, so all three tasks are waited
  // for.
  memory.host.files["/job/.bandrun/slurm-jobs"] = "parts=41\nglue=42\n";
  partStates = {task(1, "COMPLETED") + task(2, "COMPLETED") + task(3, "COMPLETED")};
  glueStates = {glue("RUNNING"), glue("COMPLETED")};
  std::string stopTextWhileFollowing;
  memory.programs.collect = [this, &stopTextWhileFollowing](const Words& arguments,
                                                           std::string& output) {
    // Overwritten at each look, so the text compared below is the one in force at the last look,
    // while the jobs were still being followed.
    stopTextWhileFollowing = memory.programs.stopText;
    output = nextState(arguments.back() == "41" ? partStates : glueStates);
    return ProgramEnd{};
  };
  EXPECT_EQ(runSlurm(memory.machine, SlurmRequest{.follow = true}), std::nullopt);
  EXPECT_EQ(submissions, 0);
  EXPECT_EQ(stopTextWhileFollowing,
            "bandrun: the Slurm jobs 41 (parts) and 42 (glue) go on; follow them again with "
            "bandrun slurm --follow, or end them with scancel 41 42\n");
  EXPECT_EQ(memory.programs.stopText, "");
  EXPECT_NE(memory.console.output.find("bandrun: glue: COMPLETED"), std::string::npos);

  // The record is the only link to the submitted jobs. Without it there is nothing to follow, and
  // that is a failure, not an empty success.
  memory.host.files.erase("/job/.bandrun/slurm-jobs");
  const Outcome failed = runSlurm(memory.machine, SlurmRequest{.follow = true});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: no Slurm jobs are recorded here (.bandrun/slurm-jobs): bandrun slurm "
            "submits the job\n");
}

// After `slurm --resume` submitted only part 2: the kept parts 1 and 3 have no task to wait for.
TEST_F(SlurmRun, FollowAfterAResumedSubmissionWaitsOnlyForTheSubmittedParts) {
  memory.host.files["/job/.bandrun/slurm-jobs"] = "parts=41\nglue=42\ntasks=2\n";
  int looks = 0;
  memory.programs.collect = [&looks](const Words& arguments, std::string& output) {
    // Bounded, so that a follow that waits for the kept parts fails instead of never ending.
    const bool tooMany = ++looks > 50;
    // After the fiftieth look parts 1 and 3 appear as complete too, which releases a follow that
    // waits for them; the count of looks then gives it away.
    output = arguments.back() == "42" ? glue("COMPLETED")
             : tooMany ? task(1, "COMPLETED") + task(2, "COMPLETED") + task(3, "COMPLETED")
                       : task(2, "COMPLETED");
    return ProgramEnd{};
  };
  EXPECT_EQ(runSlurm(memory.machine, SlurmRequest{.follow = true}), std::nullopt);
  EXPECT_LE(looks, 50);
  EXPECT_NE(memory.console.output.find("part 2"), std::string::npos) << memory.console.output;
  EXPECT_EQ(memory.console.output.find("part 1 "), std::string::npos) << memory.console.output;
  EXPECT_NE(memory.console.output.find("bandrun: glue: COMPLETED"), std::string::npos);
}

TEST_F(SlurmRun, WhileSlurmctldIsAwayItIsAskedAgainFurtherApartUpToAMinute) {
  // Each failed look at a job is followed by a ping, and only the ping counts down, so nine pings
  // fail before the controller is back.
  int away = 9;  // looks that find slurmctld away
  memory.programs.collect = [this, &away](const Words& arguments, std::string& output) {
    if (arguments[0] == "sbatch") {
      output = std::to_string(41 + submissions++) + "\n";
      return ProgramEnd{};
    }
    if (away > 0) {
      if (arguments[1] == "ping") --away;
      // Both the question and the ping fail here. That tells an absent controller, which is worth
      // waiting for, from a job it no longer knows.
      return exitedWith(1);
    }
    output = arguments.back() == "41"
                 ? task(1, "COMPLETED") + task(2, "COMPLETED") + task(3, "COMPLETED")
                 : glue("COMPLETED");
    return ProgramEnd{};
  };
  EXPECT_EQ(run(true), std::nullopt);
  // The pause doubles from one second: after 32000 would come 64000, which is cut to 60000 and
  // stays there. Nine failed looks give nine pauses, and no ordinary follow pause is among them
  // because both jobs are complete at the first answer.
  EXPECT_EQ(memory.host.pauses,
            (std::vector<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  // Said once when the controller goes and once when it is back, not at each of the nine tries.
  EXPECT_EQ(memory.console.failures,
            "bandrun: slurmctld does not answer; the jobs go on, and bandrun asks again, at most "
            "60 s apart\n"
            "bandrun: slurmctld answers again\n");
}

TEST_F(SlurmRun, TheStatesOfEachTaskAndTheGlue) {
  // Part 3's line has neither Reason nor StdOut, and its state must be read all the same. The
  // parts are looked up by their task numbers, from 1.
  partStates = {task(1, "COMPLETED") + task(2, "RUNNING") +
                "JobId=41 ArrayJobId=41 ArrayTaskId=3 JobState=PENDING ExitCode=0:0\n"};
  glueStates = {glue("PENDING", "Dependency")};
  const Result<SlurmJobStates> states =
      slurmJobStates(memory.machine, SlurmJobsRecord{"41", "42", 0, "chess"});
  ASSERT_FALSE(failureOf(states));
  const auto& got = std::get<SlurmJobStates>(states);
  ASSERT_EQ(got.parts.size(), 3u);
  EXPECT_EQ(got.parts.at(1).state, "COMPLETED");
  EXPECT_EQ(got.parts.at(2).state, "RUNNING");
  EXPECT_EQ(got.parts.at(3).state, "PENDING");
  ASSERT_TRUE(got.glue);
  EXPECT_EQ(got.glue->reason, "Dependency");
}

}  // namespace
}  // namespace bandrun
