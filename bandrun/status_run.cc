/*
 * Works out how the job stands from the files in its directory, then adds what Slurm says. Each
 * part's files are read into one PartFiles; a lock holder leads to the render's description, and
 * without one the flag decides, or the band and the render record when there is no flag. The
 * picture is judged against the parts' currency limits, and the glue's state follows from the
 * parts and the picture, so that order must be kept. Slurm's states are put beside these findings
 * and do not alter them.
 */
#include "bandrun/status_run.h"

#include <algorithm>

#include "bandrun/band_currency.h"
#include "bandrun/glue_run.h"
#include "bandrun/job_parts.h"
#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/part_lock.h"
#include "bandrun/part_log.h"
#include "bandrun/progress_display.h"
#include "bandrun/render_progress.h"
#include "bandrun/render_record.h"
#include "bandrun/slurm_run.h"

namespace bandrun {
namespace {

// What one part's files say, read once.
struct PartFiles {
  // The time before which a flag, band or record belongs to an earlier run.
  CurrencyLimit limit;
  std::optional<LockHolder> holder;
  std::optional<RenderRecord> record;
  std::optional<RenderProgress> progress;
  FlagReading flag;
  // Empty when the flag's DOS name has no host path; `flag` then keeps its default reading.
  std::optional<std::string> flagPath;
};

PartFiles readPartFiles(Host& host, int part, const PartSteps& steps) {
  PartFiles files;
  files.limit = currencyLimit(host, part, steps);
  files.holder = partLockHolder(host, part);
  files.record = readRenderRecord(host, part);
  files.progress = partProgress(host, part);
  if (const std::optional<std::string> flag = host.hostPathOfDosName(steps.flagName)) {
    // The DOS name may differ in case from the file on the host, so the flag is read, and later
    // timed, under the name found here.
    files.flagPath = host.pathIgnoringCase(*flag);
    files.flag = readFlag(host, *files.flagPath, files.limit);
  }
  return files;
}

// A record is this run's when its render started no earlier than the part's batch file and
// scene were last changed.
bool currentRecord(const PartFiles& files, const char* state) {
  // With a batch file changed at 12:05, a record that started at 12:00 is an earlier run's,
  // whatever its state says.
  return files.record && files.record->state == state &&
         files.record->start >= files.limit.notBefore;
}

// Needs a holder, which partStatus has checked. The lock gives the computer, process and start;
// the progress file, if there is one, gives the percentage.
void describeRender(Host& host, PartStatus& status, const PartFiles& files) {
  const LockHolder& holder = *files.holder;
  status.computer = holder.computer;
  status.process = holder.process;
  status.start = holder.since;
  if (files.progress) status.percent = percentOf(progressView(status.part, *files.progress));
  // Asked before the search for a lost run, so that a render which recorded its own stop is shown
  // as stopped even if its process has gone.
  if (files.progress && files.progress->state == RenderState::stopped) {
    status.state = PartState::stopped;
    status.end = files.progress->updated;
    return;
  }
  // Either sign is enough: the lock's holder is gone, or the progress file counts as lost. Without
  // a progress file the lock alone decides.
  const bool lost = lockHolderGone(host, status.part, holder) ||
                    (files.progress && progressLost(host, *files.progress));
  if (!lost) {
    status.state = PartState::rendering;
    return;
  }
  status.state = PartState::lost;
  status.detail = files.progress
                      ? "its progress last written " + utcTimeText(files.progress->updated)
                      : "its run is gone";
}

// After the glue, or for a part of a DOS or Windows computer, the band tells: done by bandrun's
// rule, or an earlier run's.
void describeWithoutFlag(Host& host, PartStatus& status, const PartFiles& files,
                         const PartSteps& steps) {
  // The band is judged first, and a finished one settles the state even without a record; a
  // current record adds the times of its render.
  const PartDoneness band = partDoneness(host, status.part, steps);
  if (band.done()) {
    status.state = PartState::rendered;
    status.end = band.bandTime;
    if (currentRecord(files, "rendered")) {
      status.start = files.record->start;
      status.end = files.record->end;
    }
    return;
  }
  // Stale needs evidence of an earlier run: an old band or, failing that, an old record. With
  // neither, the part keeps the state that PartStatus starts with.
  if (band.notDone == NotDone::earlier) {
    status.state = PartState::stale;
    status.detail = "its band is " + messages::olderThan(band.limit.newest);
  } else if (files.record && files.record->start < files.limit.notBefore) {
    status.state = PartState::stale;
    status.detail = "its render is " + messages::olderThan(files.limit.newest);
  }
}

void describeEnd(Host& host, PartStatus& status, const PartFiles& files, const PartSteps& steps) {
  // The flag's modification time serves as the end of the render; it is absent when the flag has
  // no host path.
  const std::optional<std::int64_t> flagTime =
      files.flagPath ? host.modificationTime(*files.flagPath) : std::nullopt;
  switch (files.flag.state) {
    case FlagState::failed:
      status.state = PartState::failed;
      status.detail = files.flag.cause;
      status.end = flagTime;
      return;
    case FlagState::earlier:
      status.state = PartState::stale;
      status.detail = "its flag is " + messages::olderThan(files.limit.newest);
      return;
    case FlagState::succeeded:
      status.state = PartState::rendered;
      status.end = flagTime;
      // The one case that goes on to the record below; the others return, so a failed or stale
      // part does not take its times from the record.
      break;
    case FlagState::missing:
      // The glue removes the flags of a picture it made: the record and the band still tell.
      describeWithoutFlag(host, status, files, steps);
      return;
  }
  if (currentRecord(files, "rendered")) {
    status.start = files.record->start;
    // The record's own end is preferred to the flag's time, which stays when the record has none.
    if (files.record->end) status.end = files.record->end;
  }
}

// A lock outranks the flag: while a part has a holder, a flag left from before is not reported.
PartStatus partStatus(Machine& machine, int part, const PartSteps& steps) {
  Host& host = machine.host;
  const PartFiles files = readPartFiles(host, part, steps);
  PartStatus status{.part = part};
  // Any one of the three traces is enough to show that bandrun handled the part.
  status.byBandrun = files.holder || files.record || files.progress;
  if (host.exists(partLogPath(part))) status.log = partLogPath(part);
  if (files.holder) {
    describeRender(host, status, files);
  } else {
    describeEnd(host, status, files, steps);
  }
  return status;
}

// The picture is current when it is not from an earlier run by the limit of each part. If part 3's
// scene changed after the picture was made, the loop stops at part 3 and its limit gives the
// detail. A missing picture returns early, before it is marked current.
PictureStatus pictureStatus(Machine& machine, const JobParts& job, const GlueSteps& glue) {
  Host& host = machine.host;
  PictureStatus picture{.name = pictureName(glue)};
  const std::string path = host.pathIgnoringCase(picture.name);
  picture.time = host.modificationTime(path);
  picture.exists = picture.time.has_value();
  if (!picture.exists) return picture;
  picture.current = true;
  for (int part = 1; part <= job.count(); ++part) {
    const CurrencyLimit limit = currencyLimit(host, part, job.parts[part - 1]);
    if (isEarlierRun(host, path, limit)) {
      picture.current = false;
      picture.detail = messages::olderThan(limit.newest);
      break;
    }
  }
  return picture;
}

// A failed part is in both lists, since it is not rendered either: with part 1 rendered, 2 failed
// and 3 rendering, failedParts is 2, waitingFor is 2 and 3, and the state is failed.
GlueStatus glueStatus(const std::vector<PartStatus>& parts, const PictureStatus& picture) {
  GlueStatus glue;
  for (const PartStatus& part : parts) {
    if (part.state == PartState::failed) glue.failedParts.push_back(part.part);
    if (part.state != PartState::rendered) glue.waitingFor.push_back(part.part);
  }
  // A current picture outranks the parts' states: the glue is done and waits for nothing, though
  // failed parts stay listed.
  if (picture.exists && picture.current) {
    glue.state = GlueState::done;
    glue.waitingFor.clear();
  } else if (!glue.failedParts.empty()) {
    glue.state = GlueState::failed;  // the glue ends at once on a failed part's flag
  }
  return glue;
}

// Slurm's state of each part's task and of the glue job, when the job went to Slurm and
// scontrol can tell; without an answer, the job's files alone tell.
void addSlurmStates(Machine& machine, JobStatus& status) {
  const std::optional<SlurmJobsRecord> jobs = recordedSlurmJobs(machine);
  if (!jobs) return;
  const Result<SlurmJobStates> states = slurmJobStates(machine, *jobs);
  if (failureOf(states) != nullptr) return;
  const int parts = static_cast<int>(status.parts.size());
  const std::vector<int> submitted = submittedParts(jobs->tasks, parts);
  // Parts that were kept and not submitted are marked as such with no state. With tasks 2 and 5 of
  // five parts, these are 1, 3 and 4; a record that names no tasks marks none.
  for (int part = 1; part <= parts; ++part) {
    if (std::find(submitted.begin(), submitted.end(), part) == submitted.end()) {
      status.parts[static_cast<std::size_t>(part - 1)].slurm =
          SlurmTask{jobs->parts, part, "", true};
    }
  }
  for (const auto& [part, task] : std::get<SlurmJobStates>(states).parts) {
    // The recorded array can hold tasks beyond the parts the job has now; without this check the
    // index below would leave the vector.
    if (part < 1 || part > parts) continue;
    PartStatus& shown = status.parts[static_cast<std::size_t>(part - 1)];
    shown.slurm = SlurmTask{jobs->parts, part, task.state};
  }
  if (const std::optional<SlurmJobRecord>& glue = std::get<SlurmJobStates>(states).glue) {
    status.glue.slurmState = glue->state;
  }
}

}  // namespace

// Fails only when the job's files cannot be read; a missing answer from Slurm just leaves its
// fields unset.
Result<JobStatus> gatherJobStatus(Machine& machine) {
  Result<JobFiles> read = readJobFiles(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobFiles>(read).parts;
  const GlueSteps& glue = std::get<JobFiles>(read).glue;
  JobStatus status;
  for (int part = 1; part <= job.count(); ++part) {
    // Parts are numbered from 1 and stored from 0, and they are added in order, so part n is found
    // at n - 1 when Slurm's states are filled in.
    status.parts.push_back(partStatus(machine, part, job.parts[part - 1]));
  }
  status.picture = pictureStatus(machine, job, glue);
  status.glue = glueStatus(status.parts, status.picture);
  addSlurmStates(machine, status);
  return status;
}

Outcome runStatus(Machine& machine, bool json) {
  Result<JobStatus> gathered = gatherJobStatus(machine);
  if (const Failure* failed = failureOf(gathered)) return *failed;
  const JobStatus& status = std::get<JobStatus>(gathered);
  machine.console.print(json ? statusJson(status) : statusText(status));
  // The status is printed before the exit code is chosen, so an incomplete job is still shown in
  // full; the Failure then merely carries the code.
  const int exit = statusExit(status);
  if (exit == kExitComplete) return std::nullopt;
  return Failure{exit, ""};
}

}  // namespace bandrun
