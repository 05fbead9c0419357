// bandrun status over the memory machine: each part's state from its flag, band, lock, record
// and progress file, then the glue and the picture, and the exit status.
#include "bandrun/status_run.h"

#include <gtest/gtest.h>

#include "bandrun/band_currency.h"
#include "bandrun/part_run.h"
#include "bandrun/render_progress.h"
#include "common/state_record.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;

// Both are milliseconds since 1970. kRender is 700,000 s, which is 8 days and 8,800 s, so
// 1970-01-09 02:26:40 UTC; the times expected in the texts below follow from it.
constexpr std::int64_t kInputs = 600'000'000;  // when the batch files and the scene changed
constexpr std::int64_t kRender = 700'000'000;  // this run's renders
// A process that the memory host does not know to be alive until a test adds it.
constexpr long long kOtherProcess = 4242;

class Status : public ::testing::Test {
 protected:
  Status() {
    testing::putJob(host(), 3);
    host().files["/job/chess.pov"] = "camera {}";
    // All inputs get one fixed time, so that a test can place a flag, band or picture a single
    // millisecond before or after them.
    for (const char* input : {"/job/part1.bat", "/job/part2.bat", "/job/part3.bat",
                              "/job/chess.pov"}) {
      host().times[input] = kInputs;
    }
    // The clock stands one minute after the renders began, so the 34 s renders of record() have
    // ended by now.
    host().wall = kRender + 60'000;
  }
  testing::MemoryHost& host() { return memory.host; }
  void put(const std::string& path, const std::string& text, std::int64_t time) {
    host().files[path] = text;
    host().times[path] = time;
  }
  void flag(int part, const std::string& text, std::int64_t time = kRender) {
    put("/job/TGA" + std::to_string(part) + "DONE.FLG", text, time);
  }
  void band(int part, std::int64_t time = kRender) {
    put("/job/part" + std::to_string(part) + ".tga", testing::bandImage(64, 16 * (part - 1), 16),
        time);
  }
  // The record of a render of today's render line, as bandrun leaves it.
  void record(int part, const std::string& state, std::int64_t start = kRender) {
    // The fingerprint is taken from the batch file as it is at this moment, so that the record
    // matches the present render line, scene and renderer. The batch files must be in place first:
    // std::get throws if the part could not be read.
    const Fingerprint today =
        fingerprintOf(host(), std::get<PartSteps>(readPart(memory.machine, part)));
    put("/job/.bandrun/part" + std::to_string(part) + ".record",
        bandfarm::stateRecordText({{"computer", "here"},
                                   {"process", "100"},
                                   {"start", std::to_string(start)},
                                   {"end", std::to_string(start + 34'000)},
                                   {"state", state},
                                   {"line", today.line},
                                   {"scene", today.scene},
                                   {"renderer", today.renderer}}),
        start);
  }
  // The lock says who runs the part and since when, but not how far it is; that takes a progress
  // file as well.
  void lock(int part, const std::string& computer, long long process) {
    put("/job/.bandrun/part" + std::to_string(part) + ".lock",
        bandfarm::stateRecordText({{"computer", computer},
                                   {"process", std::to_string(process)},
                                   {"since", std::to_string(kRender)}}),
        host().wall);
  }
  // The updated field and the file's own time are set alike. With a total of 1000, a done of 400
  // is 40 percent.
  void progress(int part, const std::string& computer, long long done, std::int64_t updated,
                const std::string& identity = "", const std::string& state = "rendering") {
    bandfarm::StateRecord fields = {{"computer", computer},
                                    {"process", std::to_string(kOtherProcess)},
                                    {"start", std::to_string(kRender)},
                                    {"updated", std::to_string(updated)},
                                    {"done", std::to_string(done)},
                                    {"total", "1000"},
                                    {"state", state}};
    // Without an identity the field is left out altogether instead of being written empty, so that
    // such progress has only its process id to go by.
    if (!identity.empty()) fields["identity"] = identity;
    put("/job/.bandrun/part" + std::to_string(part) + ".progress",
        bandfarm::stateRecordText(fields), updated);
  }
  JobStatus gathered() {
    // Each call reads the files anew, so a test can change one and ask again. A failure is
    // reported by the expectation, and std::get then throws.
    Result<JobStatus> status = gatherJobStatus(memory.machine);
    EXPECT_FALSE(failureOf(status));
    return std::get<JobStatus>(status);
  }
  // Parts are numbered from 1 and stored from 0; at() ends the test on a number out of range.
  PartStatus part(int number) { return gathered().parts.at(static_cast<std::size_t>(number - 1)); }

  testing::MemoryMachine memory;
};

TEST_F(Status, APartNotStartedWaitsAndTheStatusIsNotYet) {
  const JobStatus status = gathered();
  EXPECT_EQ(status.parts.size(), 3u);
  EXPECT_EQ(status.parts[0].state, PartState::notStarted);
  EXPECT_EQ(status.glue.waitingFor, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(status.picture.exists);
  // A status of 1 comes back as an outcome although nothing went wrong: the job is simply not
  // finished. The second argument chooses JSON in place of text.
  EXPECT_EQ(runStatus(memory.machine, false)->status, 1);
  EXPECT_NE(memory.console.output.find("part 1   not started\n"), std::string::npos);
}

TEST_F(Status, APartBeingRenderedTellsWhereAndHowFar) {
  lock(2, "node7", kOtherProcess);
  // Written one second ago by another computer. Its process cannot be looked up from here, so the
  // age of the progress is what shows that it still runs.
  progress(2, "node7", 400, host().wall - 1'000);
  const PartStatus rendering = part(2);
  EXPECT_EQ(rendering.state, PartState::rendering);
  EXPECT_EQ(rendering.computer, "node7");
  EXPECT_EQ(rendering.process, kOtherProcess);
  EXPECT_EQ(rendering.percent, 40);
  EXPECT_TRUE(rendering.byBandrun);
}

TEST_F(Status, ARenderWhoseProcessHasGoneIsLost) {
  // Here: its process is not there. Elsewhere: its progress not rewritten for over a minute.
  lock(1, "here", kOtherProcess);
  // Fresh progress does not save this one: the process belongs to this computer and is not alive.
  progress(1, "here", 100, host().wall);
  lock(2, "node7", kOtherProcess);
  // One millisecond past the limit, against a second inside it for part 3, so the two fall on
  // either side.
  progress(2, "node7", 200, host().wall - kProgressLostMilliseconds - 1);
  lock(3, "node7", kOtherProcess);
  progress(3, "node7", 300, host().wall - kProgressLostMilliseconds + 1'000);
  const JobStatus status = gathered();
  EXPECT_EQ(status.parts[0].state, PartState::lost);
  EXPECT_EQ(status.parts[1].state, PartState::lost);
  // The clock stands at 02:27:40; one minute and one millisecond earlier is 02:26:39.999, shown
  // without its fraction.
  EXPECT_EQ(status.parts[1].detail, "its progress last written 1970-01-09 02:26:39 UTC");
  EXPECT_EQ(status.parts[2].state, PartState::rendering);
  // Only part 1 changes by this, as the other two are judged by the age of their progress.
  host().alive.insert(kOtherProcess);
  EXPECT_EQ(part(1).state, PartState::rendering);
}

TEST_F(Status, ARenderEndedByASignalIsStoppedAndTellsWhenWhereverItsProcessIs) {
  // Its run's lock stays (the signal ended bandrun too); here or elsewhere, old or new, alive or
  // not: stopped, at its progress's last write.
  lock(1, "here", kOtherProcess);
  progress(1, "here", 100, host().wall - 5'000, "", "stopped");
  lock(2, "node7", kOtherProcess);
  // The same age that made a part lost in the test before. The state written in the progress comes
  // first, as a render that said it was stopped is not missing.
  progress(2, "node7", 250, host().wall - kProgressLostMilliseconds - 1, "",
           "stopped");
  host().alive.insert(kOtherProcess);
  const JobStatus status = gathered();
  for (const PartStatus& stopped : {status.parts[0], status.parts[1]}) {
    EXPECT_EQ(stopped.state, PartState::stopped) << "part " << stopped.part;
    EXPECT_TRUE(stopped.byBandrun);
  }
  EXPECT_EQ(status.parts[0].end, host().wall - 5'000);
  EXPECT_EQ(status.parts[0].percent, 10);
  EXPECT_EQ(status.parts[1].end, host().wall - kProgressLostMilliseconds - 1);
  EXPECT_EQ(status.parts[1].computer, "node7");
  // A stopped part still has to be rendered, so the glue waits for it, and the status is the 1 of
  // an unfinished job and not the 3 of a failed one.
  EXPECT_EQ(status.glue.waitingFor, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(runStatus(memory.machine, true)->status, 1);
  EXPECT_NE(memory.console.output.find("\"state\": \"stopped\""), std::string::npos);
}

TEST_F(Status, ARenderWhoseProcessIdAnotherProcessHasNowIsLost) {
  // The lock's holder still there; the render's process id now another process's.
  lock(1, "here", host().process);
  host().alive.insert(kOtherProcess);
  // Process ids are used again, so a living process 4242 proves little. Its identity is boot/4242
  // now: progress that names boot/4000 came from an earlier process, while progress with the same
  // identity is still being written by this one.
  host().identities[kOtherProcess] = "boot/4242";
  progress(1, "here", 100, host().wall, "boot/4000");
  EXPECT_EQ(part(1).state, PartState::lost);
  progress(1, "here", 100, host().wall, "boot/4242");
  EXPECT_EQ(part(1).state, PartState::rendering);
}

TEST_F(Status, ARenderedPartTellsWhenAndHowLongByItsFlagOrAfterTheGlueByItsRecord) {
  record(1, "rendered");
  flag(1, "Done. \r\n", kRender + 34'000);
  // Part 1 has flag and record, part 2 band and record, part 3 a band only. Each is enough to
  // count as rendered, but without a record nothing shows that bandrun made part 3.
  record(2, "rendered");  // its flag removed by the glue: its band and record tell
  band(2, kRender + 34'000);
  band(3);  // a DOS part after the glue: only its band tells
  const JobStatus status = gathered();
  for (const PartStatus& rendered : status.parts) {
    EXPECT_EQ(rendered.state, PartState::rendered) << rendered.part;
  }
  EXPECT_EQ(status.parts[0].start, kRender);
  EXPECT_EQ(status.parts[0].end, kRender + 34'000);
  EXPECT_EQ(status.parts[1].end, kRender + 34'000);
  EXPECT_FALSE(status.parts[2].byBandrun);
  EXPECT_TRUE(status.glue.waitingFor.empty());
}

TEST_F(Status, AFailedPartGivesItsCauseAndLogAndTheStatusThree) {
  record(2, "failed");
  // The detail is what follows the word FAILED, without the line end. Parts 1 and 3 have not
  // started, yet the status is 3: a failed part outweighs the ones still to come.
  flag(2, "FAILED bandrender povray ended with status 1\r\n");
  host().files["/job/part2.log"] = "=== bandrun: part 2, try 1 ===\n";
  const JobStatus status = gathered();
  EXPECT_EQ(status.parts[1].state, PartState::failed);
  EXPECT_EQ(status.parts[1].detail, "bandrender povray ended with status 1");
  EXPECT_EQ(status.parts[1].log, "part2.log");
  EXPECT_EQ(status.glue.state, GlueState::failed);
  EXPECT_EQ(status.glue.failedParts, std::vector<int>{2});
  EXPECT_EQ(statusExit(status), 3);
}

TEST_F(Status, AnEarlierRunsFlagBandOrRecordIsStale) {
  // Each trace is one millisecond older than the inputs. The batch file and the scene have the
  // same time here, and the batch file is the one named. Part 3 shows that a record alone can be
  // stale too.
  flag(1, "Done. \r\n", kInputs - 1);
  band(2, kInputs - 1);
  record(3, "rendered", kInputs - 1);
  const JobStatus status = gathered();
  EXPECT_EQ(status.parts[0].state, PartState::stale);
  EXPECT_EQ(status.parts[0].detail, "its flag is older than part1.bat");
  EXPECT_EQ(status.parts[1].state, PartState::stale);
  EXPECT_EQ(status.parts[1].detail, "its band is older than part2.bat");
  EXPECT_EQ(status.parts[2].state, PartState::stale);
}

TEST_F(Status, ThePictureIsCompleteAndCurrentOnlyWhenNewerThanEveryPartsInputsAndRender) {
  for (int number = 1; number <= 3; ++number) record(number, "rendered");
  // The renders ended at kRender + 34 s and the picture follows at 40 s, so it is newer than all
  // of them. With no flags or bands left, the records alone tell that the parts were rendered.
  put("/job/chess.TGA", "picture", kRender + 40'000);
  JobStatus status = gathered();
  EXPECT_TRUE(status.picture.current);
  EXPECT_EQ(status.glue.state, GlueState::done);
  EXPECT_EQ(statusExit(status), 0);
  EXPECT_EQ(runStatus(memory.machine, true), std::nullopt);
  EXPECT_NE(memory.console.output.find("\"exit\": 0}"), std::string::npos) << memory.console.output;
  // At 50 s the scene is newer than the picture of 40 s. The picture is still there but no longer
  // current, and the status goes from 0 back to 1.
  host().times["/job/chess.pov"] = kRender + 50'000;  // the scene edited since
  status = gathered();
  EXPECT_FALSE(status.picture.current);
  EXPECT_EQ(status.picture.detail, "older than chess.pov");
  EXPECT_EQ(statusExit(status), 1);
}

TEST_F(Status, AJobSentToSlurmShowsEachTasksStateAndTheGlueJobs) {
  host().files["/job/.bandrun/slurm-jobs"] = "parts=41\nglue=42\n";
  memory.programs.collect = [](const std::vector<std::string>& arguments, std::string& output) {
    // The line for tasks 2-3 has to reach both parts. The job shown for part 1 is the array's 41
    // and not the 43 of its own line.
    output = arguments.back() == "41"
                 ? "JobId=43 ArrayJobId=41 ArrayTaskId=1 JobState=RUNNING ExitCode=0:0\n"
                   "JobId=41 ArrayJobId=41 ArrayTaskId=2-3 JobState=PENDING ExitCode=0:0\n"
                 : "JobId=42 JobName=chess-glue JobState=PENDING Reason=Dependency\n";
    return exitedWith(0);
  };
  const JobStatus status = gathered();
  ASSERT_TRUE(status.parts[0].slurm);
  EXPECT_EQ(status.parts[0].slurm->job, "41");
  EXPECT_EQ(status.parts[0].slurm->state, "RUNNING");
  EXPECT_EQ(status.parts[2].slurm->state, "PENDING");
  EXPECT_EQ(status.glue.slurmState, "PENDING");
  // The two states stand side by side: Slurm has started the task, but no lock or progress file of
  // the part is there yet.
  EXPECT_NE(statusText(status).find("part 1   not started   Slurm job 41 task 1 RUNNING\n"),
            std::string::npos)
      << statusText(status);
}

TEST_F(Status, APartKeptByAResumedSubmissionIsDoneAndNotInTheSlurmJob) {
  // The tasks line names part 2 only, so parts 1 and 3 are marked as kept and do not look like
  // tasks that Slurm has lost.
  host().files["/job/.bandrun/slurm-jobs"] = "parts=41\nglue=42\ntasks=2\n";
  memory.programs.collect = [](const std::vector<std::string>& arguments, std::string& output) {
    output = arguments.back() == "41"
                 ? "JobId=41 ArrayJobId=41 ArrayTaskId=2 JobState=RUNNING ExitCode=0:0\n"
                 : "JobId=42 JobName=chess-glue JobState=PENDING Reason=Dependency\n";
    return exitedWith(0);
  };
  record(1, "rendered");
  flag(1, "Done. \r\n", kRender + 34'000);
  record(3, "rendered");
  flag(3, "Done. \r\n", kRender + 34'000);
  const JobStatus status = gathered();
  for (const int kept : {1, 3}) {
    const PartStatus& part = status.parts.at(static_cast<std::size_t>(kept - 1));
    EXPECT_EQ(part.state, PartState::rendered);
    ASSERT_TRUE(part.slurm) << kept;
    EXPECT_TRUE(part.slurm->kept);
  }
  EXPECT_EQ(status.parts[1].slurm->state, "RUNNING");
  EXPECT_FALSE(status.parts[1].slurm->kept);
  const std::string text = statusText(status);
  // The render began at 02:26:40 and took 34 s, which gives 02:27:14 and the 0:34.
  EXPECT_NE(text.find("part 1   rendered      1970-01-09 02:27:14 UTC, in 0:34, kept, not in Slurm "
                      "job 41\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("part 2   not started   Slurm job 41 task 2 RUNNING\n"), std::string::npos)
      << text;
  EXPECT_NE(statusJson(status).find("\"slurm\": {\"job\": \"41\", \"task\": 3, \"state\": null, "
                                    "\"kept\": true}"),
            std::string::npos);
}

TEST_F(Status, AJobWithoutItsBatchFilesIsAFailure) {
  // Without the glue's batch file the job cannot be read at all, so this is a failure with a
  // message and not the status of an unfinished job.
  host().files.erase("/job/glue.bat");
  const Outcome failed = runStatus(memory.machine, false);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, kExitFailed);
  EXPECT_NE(failed->message.find("glue.bat"), std::string::npos) << failed->message;
}

}  // namespace
}  // namespace bandrun
