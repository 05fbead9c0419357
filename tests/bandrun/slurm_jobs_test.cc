/*
 * Checks the text exchanged with Slurm without running it: the words of the sbatch commands, the
 * record kept of submitted jobs, and the reading of what sbatch and scontrol print. A
 * SlurmSubmission describes the job and gives two commands, one for the array of parts and one for
 * the glue, which needs the id of the first. The ids and the submitted parts go into a record that
 * must survive being written and read back. The last tests turn scontrol's output into states,
 * logs and exit codes.
 */
#include "bandrun/slurm_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bandrun {
namespace {

using Words = std::vector<std::string>;

// Tests that need other settings change a copy. The parts run in the second path, the glue in the
// third, and the 3 is the number of parts.
const SlurmSubmission kJob{"/opt/bandfarm/bandrun", "/srv/job", "/srv/job/glue", 3, {}};

TEST(SlurmSubmission, OneArrayTaskPerPartEachRunningItsPartWithoutTheGlue) {
  // The array's indices are the part numbers, so they start at 1. The task's number stays a shell
  // variable inside the wrapped command, because one command serves the whole array; Slurm sets it
  // when a task runs.
  EXPECT_EQ(partsSubmission(kJob),
            (Words{"sbatch", "--parsable", "--job-name=bandrun-parts", "--array=1-3",
                   "--chdir=/srv/job", "--output=/srv/job/bandrun-%A-%a.out",
                   "--wrap=exec '/opt/bandfarm/bandrun' part \"$SLURM_ARRAY_TASK_ID\" --no-glue"}));
}

TEST(SlurmSubmission, TheGlueRunsAfterEveryTaskSucceededAndIsCancelledOtherwise) {
  // The glue works in its own directory, yet its log goes beside those of the parts. Without the
  // kill option a glue whose dependency can't be met any more could stay in the queue.
  EXPECT_EQ(glueSubmission(kJob, "41"),
            (Words{"sbatch", "--parsable", "--job-name=bandrun-glue", "--dependency=afterok:41",
                   "--kill-on-invalid-dep=yes", "--chdir=/srv/job/glue",
                   "--output=/srv/job/bandrun-%j-glue.out",
                   "--wrap=exec '/opt/bandfarm/bandrun' glue --timeout 60"}));
}

TEST(SlurmSubmission, TheUsersOptionsComeAfterBandrunsOwnForBothJobs) {
  SlurmSubmission job = kJob;
  job.options = {"--partition=render", "--time=10"};
  const Words parts = partsSubmission(job);
  const Words glue = glueSubmission(job, "41");
  // Coming last matters: where an option is given twice, sbatch goes by the later one, so the
  // user's choice wins.
  EXPECT_EQ(Words(parts.end() - 2, parts.end()), job.options);
  EXPECT_EQ(Words(glue.end() - 2, glue.end()), job.options);
  EXPECT_EQ(parts[5], "--output=/srv/job/bandrun-%A-%a.out");
}

TEST(SlurmSubmission, AnOutputNamedByTheOptionsReplacesBandrunsOwn) {
  for (const Words& options : {Words{"-o", "log-%a"}, Words{"-olog"}, Words{"--output", "log"},
                               Words{"--output=log-%A"}}) {
    SlurmSubmission job = kJob;
    job.options = options;
    EXPECT_TRUE(namesOutput(options));
    for (const Words& submission : {partsSubmission(job), glueSubmission(job, "41")}) {
      // The user's own words are at the end and may themselves begin with `--output`, so only the
      // words before them are searched.
      for (const std::string& argument :
           Words(submission.begin(), submission.end() - static_cast<long>(options.size()))) {
        EXPECT_FALSE(argument.starts_with("--output")) << argument;
      }
    }
  }
  // Near misses: a long option that also begins with `--o`, a capital letter, and an "o" that is
  // merely another option's value.
  EXPECT_FALSE(namesOutput({"--open-mode=append", "-O", "--partition=o"}));
}

TEST(SlurmSubmission, AtOnceLimitsTheArray) {
  SlurmSubmission job = kJob;
  job.atOnce = 2;
  EXPECT_EQ(partsSubmission(job)[3], "--array=1-3%2");
}

TEST(SlurmSubmission, AResumedJobIsAnArrayOfThePartsNotDoneEachWithItsRetries) {
  SlurmSubmission job = kJob;
  // A list of tasks takes the place of the range 1-3. It is not held against the number of parts,
  // which is why 5 can stand here.
  job.tasks = {2, 5};
  job.retries = 2;
  job.atOnce = 1;
  const std::vector<std::string> arguments = partsSubmission(job);
  EXPECT_EQ(arguments[3], "--array=2,5%1");
  EXPECT_TRUE(arguments.back().ends_with(" part \"$SLURM_ARRAY_TASK_ID\" --no-glue --retries 2"))
      << arguments.back();
}

TEST(SlurmSubmission, TheJobsAreNamedAfterTheSceneUnlessTheUserNamesThem) {
  SlurmSubmission job = kJob;
  job.scene = "chess";
  EXPECT_EQ(partsSubmission(job)[2], "--job-name=chess-parts");
  EXPECT_EQ(glueSubmission(job, "41")[2], "--job-name=chess-glue");
  for (const Words& options : {Words{"-J", "mine"}, Words{"-Jmine"}, Words{"--job-name=mine"},
                               Words{"--job-name", "mine"}}) {
    job.options = options;
    for (const Words& submission : {partsSubmission(job), glueSubmission(job, "41")}) {
      // None of the paths in `kJob` contains "chess", so a hit could only be bandrun's own job
      // name.
      const auto ours = std::find_if(submission.begin(), submission.end(), [](const auto& word) {
        return word.find("chess") != std::string::npos;
      });
      // The message is built only when the check fails, so `*ours` is never read at the end of the
      // words.
      EXPECT_EQ(ours, submission.end()) << *ours;
    }
  }
}

// Slurm expands "%" in the names of the logs, the working directory's included when a name is
// relative: a directory named 50%job would give every task a log in a directory that is not
// there.
TEST(SlurmSubmission, APercentInTheLogsNamesStandsForItself) {
  SlurmSubmission job{"/opt/bandrun", "/srv/50%job", "/srv/50%job/glue", 2, {}};
  // Slurm expands no patterns in the working directory, so the percent stays single here, while
  // the log's name needs it doubled.
  EXPECT_EQ(partsSubmission(job)[4], "--chdir=/srv/50%job");
  EXPECT_EQ(partsSubmission(job)[5], "--output=/srv/50%%job/bandrun-%A-%a.out");
  EXPECT_EQ(glueSubmission(job, "41")[5], "--chdir=/srv/50%job/glue");
  EXPECT_EQ(glueSubmission(job, "41")[6], "--output=/srv/50%%job/bandrun-%j-glue.out");
  job.options = {"-o", "logs/%x.out", "--error=/abs/%j.err", "-elog-%a"};
  const Words parts = partsSubmission(job);
  // A relative name gets the job's directory in front, with that directory's percent doubled,
  // while the user's own `%x` and `%a` remain patterns. An absolute name is left as it is. The
  // options start at word 6 because bandrun's own output is left out.
  EXPECT_EQ(Words(parts.begin() + 6, parts.end()),
            (Words{"-o", "/srv/50%%job/logs/%x.out", "--error=/abs/%j.err",
                   "-e/srv/50%%job/log-%a"}));
  const Words glue = glueSubmission(job, "41");
  // The same relative name lands below the glue's directory, since that is where the glue's job
  // works.
  EXPECT_EQ(glue[8], "/srv/50%%job/glue/logs/%x.out");
  // These are real directories, so the percent is single again. `log-%a` adds none, as it lies
  // directly in the working directory.
  EXPECT_EQ(outputDirectories(job.options, "/srv/50%job"),
            (Words{"/srv/50%job/logs", "/abs"}));
  // A directory whose name holds a pattern can't be known beforehand and is left out; a file
  // directly below the root gives "/".
  EXPECT_EQ(outputDirectories({"--output=%u/x.out", "-o", "/x.out"}, "/srv"), (Words{"/"}));
}

TEST(SlurmJobsRecord, ReadsWhatItWroteTheSubmittedPartsAsTheArrayNamesThem) {
  const SlurmJobsRecord record{"41", "42", 1798000000005, "chess", {1, 2, 3, 5, 7, 8}};
  const bandfarm::StateRecord fields = slurmJobsFields(record);
  // Runs of neighbours are joined: 1, 2, 3 become 1-3, a lone 5 stays, and 7, 8 become 7-8.
  EXPECT_EQ(fields.at("tasks"), "1-3,5,7-8");
  const std::optional<SlurmJobsRecord> read = slurmJobsOf(fields);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->parts, "41");
  EXPECT_EQ(read->glue, "42");
  EXPECT_EQ(read->submitted, 1798000000005);
  EXPECT_EQ(read->scene, "chess");
  EXPECT_EQ(read->tasks, (std::vector<int>{1, 2, 3, 5, 7, 8}));
  // With tasks recorded, the number of parts, 9, adds nothing; it counts only when the list is
  // empty.
  EXPECT_EQ(submittedParts(read->tasks, 9), (std::vector<int>{1, 2, 3, 5, 7, 8}));
  EXPECT_EQ(slurmJobsOf({{"parts", "41"}}), std::nullopt);
}

TEST(SlurmJobsRecord, AnOlderRecordWithoutItsTasksSubmittedEveryPart) {
  const std::optional<SlurmJobsRecord> read =
      slurmJobsOf({{"parts", "41"}, {"glue", "42"}, {"submitted", "5"}, {"scene", "chess"}});
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->tasks.empty());
  EXPECT_EQ(submittedParts(read->tasks, 3), (std::vector<int>{1, 2, 3}));
}

TEST(SlurmSubmission, QuotesBandrunsPathForTheShellOfWrap) {
  // Nothing can be escaped within single quotes, so the quote is closed, an escaped one added, and
  // a new quote opened.
  EXPECT_EQ(shellWord("/opt/it's here/bandrun"), "'/opt/it'\\''s here/bandrun'");
  // Single quotes also keep the shell from expanding `$HOME`.
  EXPECT_EQ(shellWord("/a b/$HOME"), "'/a b/$HOME'");
}

TEST(SbatchOutput, GivesTheJobId) {
  EXPECT_EQ(submittedJobId("41\n"), "41");
  // With `--parsable`, sbatch may add the cluster's name after a semicolon; it is no part of the
  // id.
  EXPECT_EQ(submittedJobId("41;cluster\n"), "41");
  EXPECT_EQ(submittedJobId(""), std::nullopt);
  EXPECT_EQ(submittedJobId("sbatch: error: invalid partition\n"), std::nullopt);
}

// As scontrol -o show job printed them here (Slurm 22.05), fields shortened.
const char kArrayRecords[] =
    "JobId=1 ArrayJobId=1 ArrayTaskId=3 JobName=bandrun-parts UserId=root(0) JobState=COMPLETED "
    "Reason=None Dependency=(null) ExitCode=0:0 AllocNode:Sid=localhost:18623 "
    "TRES=cpu=1,node=1,billing=1 WorkDir=/srv/my job StdErr=/srv/my job/bandrun-1-3.out "
    "StdIn=/dev/null StdOut=/srv/my job/bandrun-1-3.out Power= \n"
    "JobId=4 ArrayJobId=1 ArrayTaskId=2 JobName=bandrun-parts JobState=FAILED "
    "Reason=NonZeroExitCode ExitCode=1:0 StdOut=/srv/job/bandrun-1-2.out Power= \n"
    "JobId=3 ArrayJobId=1 ArrayTaskId=1 JobName=bandrun-parts JobState=RUNNING Reason=None "
    "ExitCode=0:0 StdOut=/srv/job/bandrun-1-1.out Power= \n";

TEST(ScontrolOutput, GivesEachTasksStateExitCodeAndLog) {
  const std::vector<SlurmJobRecord> records = readJobRecords(kArrayRecords);
  ASSERT_EQ(records.size(), 3u);
  // The records keep the order in which they were printed, here tasks 3, 2, 1.
  EXPECT_EQ(records[0].jobId, "1");
  EXPECT_EQ(records[0].arrayTasks, std::vector<int>{3});
  EXPECT_EQ(records[0].state, "COMPLETED");
  // Values aren't quoted and may hold spaces, so one ends only where the next key begins; a split
  // at spaces would give "/srv/my".
  EXPECT_EQ(records[0].standardOutput, "/srv/my job/bandrun-1-3.out");
  EXPECT_EQ(records[1].arrayTasks, std::vector<int>{2});
  EXPECT_EQ(records[1].state, "FAILED");
  EXPECT_EQ(records[1].reason, "NonZeroExitCode");
  EXPECT_EQ(records[1].exitCode, "1:0");
  EXPECT_EQ(records[2].state, "RUNNING");
}

TEST(ScontrolOutput, PendingTasksStandForEveryTaskTheyName) {
  const char kPending[] =
      "JobId=7 ArrayJobId=7 ArrayTaskId=2-3,5%2 JobState=PENDING Reason=None ExitCode=0:0\n"
      "JobId=9 JobName=bandrun-glue JobState=CANCELLED Reason=DependencyNeverSatisfied "
      "Dependency=afterok:7_*(failed) ExitCode=0:0\n";
  const std::vector<SlurmJobRecord> records = readJobRecords(kPending);
  ASSERT_EQ(records.size(), 2u);
  // `2-3,5%2` means tasks 2, 3 and 5; the `%2` is the limit on tasks at once, not a task.
  EXPECT_EQ(records[0].arrayTasks, (std::vector<int>{2, 3, 5}));
  // The glue is no array and has no task field, which gives an empty list rather than a failure to
  // read it.
  EXPECT_TRUE(records[1].arrayTasks.empty());
  EXPECT_EQ(records[1].reason, "DependencyNeverSatisfied");
}

TEST(SlurmStates, FinalOnesAndExitCodes) {
  for (const char* state :
       {"COMPLETED", "FAILED", "CANCELLED", "TIMEOUT", "NODE_FAIL", "OUT_OF_MEMORY"}) {
    EXPECT_TRUE(isFinalState(state)) << state;
  }
  // COMPLETING is not final either: the job is still being wound up.
  for (const char* state : {"PENDING", "RUNNING", "COMPLETING", "CONFIGURING", "SUSPENDED"}) {
    EXPECT_FALSE(isFinalState(state)) << state;
  }
  EXPECT_EQ(statusOfExitCode("0:0"), 0);
  EXPECT_EQ(statusOfExitCode("3:0"), 3);
  // The field is code:signal. A job ended by a signal gets 128 plus its number, as in a shell: 128
  // + 9 = 137.
  EXPECT_EQ(statusOfExitCode("0:9"), 137);
  // An empty field counts as a failure, so an unknown end is never taken for success.
  EXPECT_EQ(statusOfExitCode(""), 1);
}

}  // namespace
}  // namespace bandrun
