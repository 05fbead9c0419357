#include "bandrun/slurm_run.h"

#include <map>

#include "bandrun/job_parts.h"
#include "bandrun/messages.h"
#include "bandrun/slurm_jobs.h"

namespace bandrun {
namespace {

constexpr char kCompleted[] = "COMPLETED";
constexpr char kSucceeded[] = "0:0";

std::string absolute(Machine& machine, const std::string& path) {
  return path.starts_with('/') ? path : machine.host.currentDirectory() + "/" + path;
}

Result<SlurmSubmission> describeJob(Machine& machine, const std::vector<std::string>& options) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  SlurmSubmission submission{machine.host.ownExecutable(), machine.host.currentDirectory(),
                             machine.host.currentDirectory(), job.count(), options};
  const std::optional<std::string>& glueDirectory = job.last().glueDirectory;
  if (glueDirectory && !glueDirectory->empty()) {
    const std::optional<std::string> path = machine.host.hostPathOfDosName(*glueDirectory);
    if (!path)
      return Failure{
          kExitFailed,
          messages::missingDrive("part" + std::to_string(job.count()) + ".bat", *glueDirectory)};
    submission.glueDirectory = absolute(machine, *path);
  }
  return submission;
}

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

Result<std::vector<SlurmJobRecord>> jobRecords(Machine& machine, const std::string& job) {
  std::string output;
  const ProgramEnd end =
      machine.programs.runCollecting({kScontrol, "-o", "show", "job", job}, output);
  if (!end.succeeded()) return Failure{kExitFailed, messages::slurmJobLost(job, endText(end))};
  return readJobRecords(output);
}

bool succeeded(const SlurmJobRecord& record) {
  return record.state == kCompleted && record.exitCode == kSucceeded;
}

// Follows both jobs until the glue job and every task have ended, telling each part's end.
class JobFollower {
 public:
  JobFollower(Machine& machine, std::string partsJob, std::string glueJob, int parts)
      : machine_(machine),
        partsJob_(std::move(partsJob)),
        glueJob_(std::move(glueJob)),
        parts_(parts) {}

  Outcome follow() {
    for (;;) {
      if (Outcome lost = lookAtParts()) return lost;
      Result<std::vector<SlurmJobRecord>> glue = jobRecords(machine_, glueJob_);
      if (const Failure* failed = failureOf(glue)) return *failed;
      const std::vector<SlurmJobRecord>& records = std::get<std::vector<SlurmJobRecord>>(glue);
      if (!records.empty() && isFinalState(records.front().state) &&
          static_cast<int>(ended_.size()) == parts_) {
        return glueOutcome(records.front());
      }
      machine_.host.pause(kFollowIntervalMilliseconds);
    }
  }

 private:
  Outcome lookAtParts() {
    if (static_cast<int>(ended_.size()) == parts_) return std::nullopt;
    Result<std::vector<SlurmJobRecord>> parts = jobRecords(machine_, partsJob_);
    if (const Failure* failed = failureOf(parts)) return *failed;
    for (const SlurmJobRecord& task : std::get<std::vector<SlurmJobRecord>>(parts)) {
      if (!isFinalState(task.state)) continue;
      // Tasks cancelled before they started end together, in one record.
      for (const int part : task.arrayTasks) {
        if (!ended_.emplace(part, task).second) continue;
        machine_.console.print(messages::slurmPartEnded(part, task.state));
      }
    }
    return std::nullopt;
  }

  Outcome glueOutcome(const SlurmJobRecord& glue) {
    if (succeeded(glue)) {
      machine_.console.print(messages::slurmGlueEnded(glue.state, glue.standardOutput));
      return std::nullopt;
    }
    if (glue.state != "CANCELLED") {
      return Failure{
          statusOfExitCode(glue.exitCode),
          messages::slurmGlueFailed(glueJob_, glue.state, glue.exitCode, glue.standardOutput)};
    }
    Failure failure{kExitFailed, ""};
    bool partFailed = false;
    for (const auto& [part, task] : ended_) {
      if (succeeded(task)) continue;
      if (!partFailed) failure.status = std::max(statusOfExitCode(task.exitCode), kExitFailed);
      partFailed = true;
      failure.message +=
          messages::slurmPartFailed(part, task.state, task.exitCode, task.standardOutput);
    }
    failure.message += messages::slurmGlueCancelled(glueJob_, glue.reason);
    return failure;
  }

  Machine& machine_;
  std::string partsJob_;
  std::string glueJob_;
  int parts_;
  std::map<int, SlurmJobRecord> ended_;  // part -> its task's end
};

}  // namespace

Outcome runSlurm(Machine& machine, bool wait, const std::vector<std::string>& sbatchOptions) {
  Result<SlurmSubmission> described = describeJob(machine, sbatchOptions);
  if (const Failure* failed = failureOf(described)) return *failed;
  const SlurmSubmission& job = std::get<SlurmSubmission>(described);

  Result<std::string> partsJob = submit(machine, partsSubmission(job), "parts job");
  if (const Failure* failed = failureOf(partsJob)) return *failed;
  const std::string& partsId = std::get<std::string>(partsJob);
  Result<std::string> glueJob = submit(machine, glueSubmission(job, partsId), "glue job");
  if (const Failure* failed = failureOf(glueJob)) {
    // Parts without a glue would only render for nothing.
    runProgram(machine.programs, {"scancel", partsId});
    return *failed;
  }
  const std::string& glueId = std::get<std::string>(glueJob);
  machine.console.print(messages::submitted(partsId, job.parts, glueId));
  if (!wait) return std::nullopt;
  return JobFollower(machine, partsId, glueId, job.parts).follow();
}

}  // namespace bandrun
