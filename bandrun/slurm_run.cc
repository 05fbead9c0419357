/*
 * Submits the job to Slurm as an array job of parts and a glue job that depends on it, and watches
 * both through scontrol. runSlurm checks the user's options, describes the job from its batch
 * files, submits the parts, then the glue with the parts job's id, and records both ids. A later
 * follow or status starts from that record. Following polls the two jobs until the glue and the
 * submitted tasks have ended, and prints through the progress display. The text kept for a stopped
 * bandrun is replaced as the stages pass, so that it tells which jobs remain in Slurm.
 */
#include "bandrun/slurm_run.h"

#include <algorithm>

#include "bandrun/job_parts.h"
#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"
#include "bandrun/progress_display.h"
#include "bandrun/resume.h"
#include "bandrun/render_command.h"
#include "bandrun/state_files.h"

namespace bandrun {
namespace {

constexpr char kCompleted[] = "COMPLETED";
// scontrol's "status:signal" for exit status 0 and no signal; succeeded() asks for this as well as
// for the state.
constexpr char kSucceeded[] = "0:0";
// The first pause while slurmctld is away. jobRecords doubles it: 1, 2, 4, 8, 16 and 32 seconds,
// then 60, because kLongestRetryMilliseconds caps what would be 64.
constexpr int kFirstRetryMilliseconds = 1000;

// A relative path is joined to the current directory as it stands; ".." and symbolic links are not
// resolved.
std::string absolute(Machine& machine, const std::string& path) {
  return path.starts_with('/') ? path : machine.host.currentDirectory() + "/" + path;
}

// The scene's base name, as the render line's -i switch names it: chess for -ichess.pov.
std::string sceneBaseName(const PartSteps& steps) {
  const std::optional<std::string> scene = renderSwitch(steps, 'i');
  // Without a value for -i the jobs take the default name that SlurmSubmission declares, so the
  // default is written in one place.
  if (!scene || scene->empty()) return SlurmSubmission{}.scene;
  // A DOS directory can end in a backslash, a slash or a bare drive colon: C:\scenes\chess.pov and
  // C:chess.pov both leave chess.pov, and the cut at the first dot leaves chess. A name without a
  // dot stays whole, since find then gives npos.
  const std::size_t separator = scene->find_last_of("\\/:");
  const std::string name = separator == std::string::npos ? *scene : scene->substr(separator + 1);
  return name.substr(0, name.find('.'));
}

// Slurm does not create the directory of a job's output file, so a missing one is told before
// anything is submitted. Both work directories are tried because a relative path such as
// logs/out.txt means a different place for each job when the glue works elsewhere.
Outcome outputDirectoriesExist(Machine& machine, const SlurmSubmission& job) {
  for (const std::string& work : {job.jobDirectory, job.glueDirectory}) {
    for (const std::string& directory : outputDirectories(job.options, work)) {
      if (!machine.host.exists(directory)) {
        return Failure{kExitUsage, messages::slurmLogDirectoryMissing(directory)};
      }
    }
  }
  return std::nullopt;
}

// A console that says everything where failures go: with --parsable, the parts kept go to
// standard error, so that standard output holds the two ids alone.
class FailureSideConsole : public Console {
 public:
  // Keeps a reference, so the wrapped console must outlive this one.
  explicit FailureSideConsole(Console& console) : console_(console) {}
  void print(std::string_view text) override { console_.printFailure(text); }
  void printFailure(std::string_view text) override { console_.printFailure(text); }
  bool lost() const override { return console_.lost(); }
  // No width is reported, even when the wrapped console has a terminal.
  std::optional<int> terminalWidth() override { return std::nullopt; }

 private:
  Console& console_;
};

// Finds the parts that a resumed job still has to render. What partsToRender prints on the way
// goes to the console chosen here; the local console and Machine may end with this call because
// the result is returned by value.
Result<std::vector<int>> partsNotDone(Machine& machine, const JobParts& job, bool parsable) {
  FailureSideConsole failureSide(machine.console);
  Console& console = parsable ? static_cast<Console&>(failureSide) : machine.console;
  Machine telling{machine.host, machine.programs, console, machine.toldOfDosRenderer};
  return partsToRender(telling, job, true);
}

// Gathers what both submissions need and checks it before sbatch is run. The number of parts and
// the scene come from the batch files, the glue directory from the last part's.
Result<SlurmSubmission> describeJob(Machine& machine, const SlurmRequest& request) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  // Filled by position, in the order in which SlurmSubmission declares its fields; the glue
  // directory starts as the job's own and is replaced below if the last part names another.
  SlurmSubmission submission{machine.host.ownExecutable(), machine.host.currentDirectory(),
                             machine.host.currentDirectory(), job.count(),
                             request.sbatchOptions, sceneBaseName(job.parts.front()),
                             request.atOnce};
  const std::optional<std::string>& glueDirectory = job.last().glueDirectory;
  if (glueDirectory && !glueDirectory->empty()) {
    // The batch file names the directory in DOS terms, so its drive must map to a host path;
    // without one the failure names the last part's batch file.
    const std::optional<std::string> path = machine.host.hostPathOfDosName(*glueDirectory);
    if (!path)
      return Failure{
          kExitFailed,
          messages::missingDrive("part" + std::to_string(job.count()) + ".bat", *glueDirectory)};
    submission.glueDirectory = absolute(machine, *path);
  }
  // Must come after the glue directory is settled, since that directory is one of the two that the
  // output paths are resolved against.
  if (Outcome missing = outputDirectoriesExist(machine, submission)) return *missing;
  submission.retries = request.retries.value_or(0);
  // Here an empty list means that no part is left, while SlurmSubmission reads an empty list as
  // every part. runSlurm must therefore catch the empty case before it builds the array job.
  if (request.resume) {
    Result<std::vector<int>> tasks = partsNotDone(machine, job, request.parsable);
    if (const Failure* failed = failureOf(tasks)) return *failed;
    submission.tasks = std::get<std::vector<int>>(std::move(tasks));
  }
  return submission;
}

// The user's options, refused when they would change the job's shape; a warning for those that
// keep the environment from the jobs.
Outcome checkOptions(Machine& machine, const std::vector<std::string>& options) {
  // A refused option ends the submission before the environment is looked at; a dropped
  // environment is merely warned of, and the submission goes on.
  if (const std::optional<RefusedOption> refused = shapeChangingOption(options)) {
    return Failure{kExitUsage, messages::sbatchOptionRefused(refused->word, refused->option)};
  }
  if (const std::optional<std::string> export_ = environmentDropped(options)) {
    machine.console.printFailure(messages::environmentDropped(*export_));
  }
  return std::nullopt;
}

// Runs one sbatch command and returns the job id it printed. `what` names the job in the failure,
// which carries the program's own status when sbatch fails, and kExitFailed when it succeeds
// without printing a readable id.
Result<std::string> submit(Machine& machine, const std::vector<std::string>& arguments,
                           const std::string& what) {
  std::string output;
  const ProgramEnd end = machine.programs.runCollecting(arguments, output);
  if (!end.succeeded())
    return Failure{statusOf(end), messages::submissionFailed(what, endText(end))};
  std::optional<std::string> id = submittedJobId(output);
  if (!id) {
    return Failure{kExitFailed, messages::submissionFailed(what, "gave no job id: " + output)};
  }
  return *id;
}

// Tells a slurmctld that is away from one that rejects a question: the ping's output is dropped
// and its success alone counts.
bool controllerAnswers(Machine& machine) {
  std::string output;
  return machine.programs.runCollecting({kScontrol, "ping"}, output).succeeded();
}

// scontrol's records of `job`; nothing when slurmctld does not answer, a failure when it
// answers but no longer knows the job.
Result<std::optional<std::vector<SlurmJobRecord>>> lookAtJob(Machine& machine,
                                                             const std::string& job) {
  // The failed show comes first and the ping second, because scontrol's failure alone does not say
  // whether the job is unknown or the controller is away. Callers must keep three results apart:
  // records, an empty optional for no answer, and a Failure for a lost job.
  std::string output;
  const ProgramEnd end =
      machine.programs.runCollecting({kScontrol, "-o", "show", "job", job}, output);
  if (end.succeeded()) return std::optional(readJobRecords(output));
  if (!controllerAnswers(machine)) return std::optional<std::vector<SlurmJobRecord>>();
  return Failure{kExitFailed, messages::slurmJobLost(job, endText(end))};
}

// As lookAtJob, but while slurmctld is away (restarted, moved), it is asked again, further and
// further apart: the jobs go on without it.
Result<std::vector<SlurmJobRecord>> jobRecords(Machine& machine, const std::string& job) {
  // The pause and the away flag last for one call, so the next outage starts again at one second.
  int pause = kFirstRetryMilliseconds;
  bool away = false;
  for (;;) {
    auto looked = lookAtJob(machine, job);
    if (const Failure* failed = failureOf(looked)) return *failed;
    const auto& records = std::get<std::optional<std::vector<SlurmJobRecord>>>(looked);
    // Success ends the loop even with an empty list of records; callers have to allow for that.
    if (records) {
      if (away) machine.console.printFailure(messages::slurmBack());
      return *records;
    }
    // Told once per outage, not at each attempt; slurmBack is printed only if this was.
    if (!away) machine.console.printFailure(messages::slurmAway(kLongestRetryMilliseconds / 1000));
    away = true;
    machine.host.pause(pause);
    pause = std::min(pause * 2, kLongestRetryMilliseconds);
  }
}

// Both are needed: the state alone does not give the exit code, and 0:0 alone does not say that
// the job completed.
bool succeeded(const SlurmJobRecord& record) {
  return record.state == kCompleted && record.exitCode == kSucceeded;
}

// Follows both jobs until the glue job and every task have ended, telling each part's end. A
// part that was kept, not submitted, has no task to wait for.
class JobFollower {
 public:
  // The tasks' progress is shown as their progress files in the job's directory tell it.
  JobFollower(Machine& machine, SlurmJobsRecord jobs, int parts)
      : display_(machine.host, machine.console, parts, {}),
        machine_{machine.host, machine.programs, display_, machine.toldOfDosRenderer},
        jobs_(std::move(jobs)),
        tasks_(submittedParts(jobs_.tasks, parts)) {}

  Outcome follow() {
    // The display is finished on failure as well as on success, before the outcome goes back to
    // the caller.
    Outcome outcome = followToTheEnd();
    display_.finish();
    return outcome;
  }

 private:
  Outcome followToTheEnd() {
    for (;;) {
      // The parts are looked at before the glue, so that their ends are usually told first. If the
      // glue is seen to have ended while a task's end is still unknown, the loop goes round again,
      // because glueOutcome needs the tasks' records to explain a cancelled glue.
      if (Outcome lost = lookAtParts()) return lost;
      Result<std::vector<SlurmJobRecord>> glue = jobRecords(machine_, jobs_.glue);
      if (const Failure* failed = failureOf(glue)) return *failed;
      const std::vector<SlurmJobRecord>& records = std::get<std::vector<SlurmJobRecord>>(glue);
      if (!records.empty() && isFinalState(records.front().state) && everyTaskEnded()) {
        return glueOutcome(records.front());
      }
      display_.refresh();
      // Reached when either job is unfinished or the glue has no record yet; the pause keeps the
      // loop from asking scontrol without a break.
      machine_.host.pause(kFollowIntervalMilliseconds);
    }
  }

  // Counts the submitted parts alone: with tasks 2 and 5 of five parts, ends for 2 and 5 are
  // enough.
  bool everyTaskEnded() const {
    return std::all_of(tasks_.begin(), tasks_.end(),
                       [this](int part) { return ended_.contains(part); });
  }

  Outcome lookAtParts() {
    // Once the last task's end is known the array job is not asked about again, so it does no harm
    // if Slurm forgets it while the glue still runs.
    if (everyTaskEnded()) return std::nullopt;
    Result<std::vector<SlurmJobRecord>> parts = jobRecords(machine_, jobs_.parts);
    if (const Failure* failed = failureOf(parts)) return *failed;
    for (const SlurmJobRecord& task : std::get<std::vector<SlurmJobRecord>>(parts)) {
      if (!isFinalState(task.state)) continue;
      // Tasks cancelled before they started end together, in one record.
      for (const int part : task.arrayTasks) {
        // A finished task turns up again at each look; emplace refuses a part already there, so
        // its end is printed once. A cancelled record for 2-3,5 gives three entries and three
        // lines.
        if (!ended_.emplace(part, task).second) continue;
        machine_.console.print(messages::slurmPartEnded(part, task.state));
      }
    }
    return std::nullopt;
  }

  // Expects a glue job in a final state. A glue that ran and failed gives its own exit status,
  // while a cancelled one is explained by the tasks that did not succeed.
  Outcome glueOutcome(const SlurmJobRecord& glue) {
    if (succeeded(glue)) {
      machine_.console.print(messages::slurmGlueEnded(glue.state, glue.standardOutput));
      return std::nullopt;
    }
    if (glue.state != "CANCELLED") {
      return Failure{
          statusOfExitCode(glue.exitCode),
          messages::slurmGlueFailed(jobs_.glue, glue.state, glue.exitCode, glue.standardOutput)};
    }
    Failure failure{kExitFailed, ""};
    bool partFailed = false;
    // The map goes by part number, so the first failed part sets the status and the later ones add
    // their messages. With part 2 ended 3:0 and part 5 ended 1:0, the status comes from part 2 and
    // both are listed. The status does not fall below kExitFailed, and it is kExitFailed when no
    // part failed.
    for (const auto& [part, task] : ended_) {
      if (succeeded(task)) continue;
      if (!partFailed) failure.status = std::max(statusOfExitCode(task.exitCode), kExitFailed);
      partFailed = true;
      failure.message +=
          messages::slurmPartFailed(part, task.state, task.exitCode, task.standardOutput);
    }
    failure.message += messages::slurmGlueCancelled(jobs_.glue, glue.reason);
    return failure;
  }

  // The order of these members matters: machine_ is built with a reference to display_, and tasks_
  // is worked out from jobs_, so each must be declared after what it uses.
  ProgressDisplay display_;
  Machine machine_;  // with the display as its console
  SlurmJobsRecord jobs_;
  std::vector<int> tasks_;               // the parts submitted
  std::map<int, SlurmJobRecord> ended_;  // part -> its task's end
};

// Follows the jobs; a stopped bandrun says that they go on without it.
Outcome follow(Machine& machine, const SlurmJobsRecord& jobs, int parts) {
  machine.programs.sayWhenStopped(messages::slurmJobsGoOn(jobs.parts, jobs.glue));
  Outcome outcome = JobFollower(machine, jobs, parts).follow();
  machine.programs.sayWhenStopped("");
  return outcome;
}

// By now both jobs are in Slurm, so a record that cannot be written is a warning and not a
// failure; what is lost is the means for a later --follow or status to find them.
void record(Machine& machine, const SlurmJobsRecord& jobs) {
  if (const auto reason = replaceRecord(machine.host, slurmJobsPath(), slurmJobsFields(jobs))) {
    machine.console.printFailure(messages::slurmJobsUnrecorded(slurmJobsPath(), *reason));
  }
}

// The ids come from the record, but the number of parts comes from the batch files, so these must
// still be readable in the current directory.
Outcome followRecorded(Machine& machine) {
  const std::optional<SlurmJobsRecord> jobs = recordedSlurmJobs(machine);
  if (!jobs) return Failure{kExitFailed, messages::noSlurmJobsRecorded(slurmJobsPath())};
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  machine.console.print(messages::slurmFollowing(jobs->parts, jobs->glue));
  return follow(machine, *jobs, std::get<JobParts>(read).count());
}

}  // namespace

std::optional<SlurmJobsRecord> recordedSlurmJobs(Machine& machine) {
  std::optional<bandfarm::StateRecord> fields = readRecord(machine.host, slurmJobsPath());
  if (!fields) return std::nullopt;
  return slurmJobsOf(std::move(*fields));
}

// Looks once at each job through lookAtJob and not jobRecords, so that a status does not wait for
// a slurmctld that is away.
Result<SlurmJobStates> slurmJobStates(Machine& machine, const SlurmJobsRecord& jobs) {
  SlurmJobStates states;
  for (const std::string& job : {jobs.parts, jobs.glue}) {
    auto looked = lookAtJob(machine, job);
    // A job that Slurm has forgotten (it ended long ago) has no state to tell.
    if (failureOf(looked) != nullptr) continue;
    const auto& records = std::get<std::optional<std::vector<SlurmJobRecord>>>(looked);
    // One unanswered question discards what was already gathered, so the caller gets states for
    // both jobs or an explicit failure.
    if (!records) return Failure{kExitFailed, messages::slurmNotAnswering()};
    for (const SlurmJobRecord& record : *records) {
      if (job == jobs.glue) {
        states.glue = record;
        continue;
      }
      // A pending record can stand for several tasks, and each gets its own copy; if a part
      // appears twice, the first record is kept.
      for (const int part : record.arrayTasks) states.parts.emplace(part, record);
    }
  }
  return states;
}

Outcome runSlurm(Machine& machine, const SlurmRequest& request) {
  // Following submits nothing, so the options and the rest of the request are not looked at.
  if (request.follow) return followRecorded(machine);
  if (Outcome refused = checkOptions(machine, request.sbatchOptions)) return refused;
  Result<SlurmSubmission> described = describeJob(machine, request);
  if (const Failure* failed = failureOf(described)) return *failed;
  const SlurmSubmission& job = std::get<SlurmSubmission>(described);
  if (request.resume && job.tasks.empty()) {
    // Every part is done: only the glue is left, and it needs no node of its own.
    machine.console.print(messages::everyPartDone());
    Result<JobParts> read = readJobParts(machine);
    if (const Failure* failed = failureOf(read)) return *failed;
    return runGlueCall(machine, std::get<JobParts>(read));
  }
  // The parts go first because the glue's dependency is written with their job id.
  Result<std::string> partsJob = submit(machine, partsSubmission(job), "parts job");
  if (const Failure* failed = failureOf(partsJob)) return *failed;
  const std::string& partsId = std::get<std::string>(partsJob);
  // Covers the gap between the two submissions: a bandrun stopped here leaves an array job that
  // has no glue.
  machine.programs.sayWhenStopped(messages::slurmPartsWithoutGlue(partsId));
  Result<std::string> glueJob = submit(machine, glueSubmission(job, partsId), "glue job");
  if (const Failure* failed = failureOf(glueJob)) {
    // Parts without a glue would only render for nothing.
    runProgram(machine.programs, {"scancel", partsId});
    machine.programs.sayWhenStopped("");
    return *failed;
  }
  // The tasks are written out even for a whole submission: four parts with no tasks named are
  // recorded as 1 to 4.
  const SlurmJobsRecord jobs{partsId, std::get<std::string>(glueJob),
                             machine.host.unixMillisecondsNow(), job.scene,
                             submittedParts(job.tasks, job.parts)};
  machine.programs.sayWhenStopped(messages::slurmJobsGoOn(jobs.parts, jobs.glue));
  record(machine, jobs);
  machine.console.print(request.parsable ? messages::parsableIds(jobs.parts, jobs.glue)
                        : job.tasks.empty()
                            ? messages::submitted(jobs.parts, job.parts, jobs.glue)
                            : messages::submittedTasks(jobs.parts, job.tasks, jobs.glue));
  // Without --wait the work ends here, and --follow can take it up from the record.
  if (!request.wait) {
    machine.programs.sayWhenStopped("");
    return std::nullopt;
  }
  return follow(machine, jobs, job.parts);
}

}  // namespace bandrun
