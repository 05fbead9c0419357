/*
 * Puts a job back to its state before rendering by removing each part's flag, log and band, then
 * the files in the state directory. The check for running renders covers all parts before the
 * first removal, so a refusal leaves the job untouched. A failed removal stops the run where it
 * is: what went before stays removed, and no report is printed.
 */
#include "bandrun/reset_run.h"

#include "bandrun/batch_lines.h"
#include "bandrun/job_parts.h"
#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/part_lock.h"
#include "bandrun/render_command.h"

namespace bandrun {
namespace {

// What a reset removed, counted for its one line of report.
struct Removed {
  int flags = 0;
  int bands = 0;
  int logs = 0;
  int states = 0;  // locks and records under .bandrun/
};

// A bare name gives ".", and pathIn turns that back into a bare name, so paths in messages look as
// they were given.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string pathIn(const std::string& folder, const std::string& entry) {
  if (folder == ".") return entry;
  std::string path = folder;
  path += '/';
  path += entry;
  return path;
}

// Every entry of the file's directory whose name is the file's, case ignored: a DOS computer
// may have written TGA1DONE.FLG as tga1done.flg.
Result<int> removeIgnoringCase(Host& host, const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  int removed = 0;
  // Only the last part of the path is compared without case; the folder is used as written. No
  // match gives 0, which is no failure, and two spellings side by side give 2.
  for (const std::string& entry : host.directoryEntries(folder)) {
    if (!sameDosName(entry, name)) continue;
    const std::string found = pathIn(folder, entry);
    if (const auto reason = host.removeFile(found)) {
      return Failure{kExitFailed, messages::notRemoved(found, *reason)};
    }
    ++removed;
  }
  return removed;
}

Outcome refuseWhileRendered(Host& host, const JobParts& job) {
  for (int part = 1; part <= job.count(); ++part) {
    const std::optional<LockHolder> holder = partLockHolder(host, part);
    // A lock whose holder has gone does not stop the reset; it is removed later with the other
    // state files.
    if (holder && !lockHolderGone(host, part, *holder)) {
      return Failure{kExitFailed,
                     messages::resetWhileRendered(
                         part, messages::lockHolder(holder->computer, holder->process,
                                                    holder->since))};
    }
  }
  return std::nullopt;
}

Outcome removePartFiles(Host& host, int part, const PartSteps& steps, Removed& removed) {
  // Each path is paired with the counter it adds to, so one loop can serve all three kinds of
  // file.
  std::vector<std::pair<std::optional<std::string>, int*>> files = {
      {host.hostPathOfDosName(steps.flagName), &removed.flags},
      {partLogPath(part), &removed.logs}};
  // A render line without an output switch names no band, so none is looked for.
  if (const std::optional<std::string> band = renderSwitch(steps, 'o')) {
    files.emplace_back(host.hostPathOfDosName(*band), &removed.bands);
  }
  for (const auto& [path, count] : files) {
    if (!path) continue;  // on a drive that does not exist here: nothing of it to remove
    Result<int> gone = removeIgnoringCase(host, *path);
    if (const Failure* failed = failureOf(gone)) return *failed;
    *count += std::get<int>(gone);
  }
  return std::nullopt;
}

Outcome removeStateFiles(Host& host, Removed& removed) {
  const std::string folder = kStateDirectory;
  for (const std::string& entry : host.directoryEntries(folder)) {
    const std::string path = pathIn(folder, entry);
    if (const auto reason = host.removeFile(path)) {
      return Failure{kExitFailed, messages::notRemoved(path, *reason)};
    }
    ++removed.states;
  }
  return std::nullopt;
}

}  // namespace

Outcome runReset(Machine& machine) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  if (Outcome refused = refuseWhileRendered(machine.host, job)) return refused;
  Removed removed;
  for (int part = 1; part <= job.count(); ++part) {
    if (Outcome failed = removePartFiles(machine.host, part, job.parts[part - 1], removed)) {
      return failed;
    }
  }
  // Last, so that a failure among the parts' own files returns before this step takes away the
  // locks and records.
  if (Outcome failed = removeStateFiles(machine.host, removed)) return failed;
  machine.console.print(
      messages::resetDone(removed.flags, removed.bands, removed.logs, removed.states));
  return std::nullopt;
}

}  // namespace bandrun
