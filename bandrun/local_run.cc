#include "bandrun/local_run.h"

#include <map>

#include "bandrun/job_checks.h"
#include "bandrun/job_parts.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"
#include "bandrun/resume.h"

namespace bandrun {
namespace {

// Each part's outcome, in part order.
class PartOutcomes {
 public:
  void record(int part, Outcome outcome) {
    if (outcome) failures_.emplace(part, std::move(*outcome));
  }
  // Every failed part named; the status is the first failed part's.
  Outcome combined() const {
    if (failures_.empty()) return std::nullopt;
    Failure all{failures_.begin()->second.status, ""};
    for (const auto& [part, failure] : failures_) all.message += failure.message;
    return all;
  }

 private:
  std::map<int, Failure> failures_;
};

}  // namespace

Outcome runLocal(Machine& machine, const LocalOptions& options) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  if (Outcome failed = checkJob(machine, job)) return failed;
  const std::size_t atOnce = static_cast<std::size_t>(options.jobs.value_or(job.count()));

  Result<std::vector<int>> toRender = partsToRender(machine, job, options.resume);
  if (const Failure* failed = failureOf(toRender)) return *failed;
  const std::vector<int>& parts = std::get<std::vector<int>>(toRender);
  PartOutcomes outcomes;
  machine.programs.sayWhenStopped(messages::localStopped());
  std::map<ChildId, int> running;  // child -> its part
  std::map<int, std::unique_ptr<PartLock>> locks;
  std::map<int, int> retriesMade;
  std::size_t next = 0;
  const auto start = [&](int part) {
    const PartSteps& steps = job.parts[part - 1];
    const Started started = machine.programs.start(renderCommand(machine, steps));
    if (started.started()) {
      running.emplace(started.id, part);
      return;
    }
    outcomes.record(part, finishPart(machine, part, steps, started.refusal));
    locks.erase(part);
  };
  while (next < parts.size() || !running.empty()) {
    while (next < parts.size() && running.size() < atOnce) {
      const int part = parts[next++];
      Result<std::unique_ptr<PartLock>> lock = beginPart(machine, part, job.parts[part - 1]);
      if (const Failure* refused = failureOf(lock)) {
        outcomes.record(part, *refused);
        continue;
      }
      locks.emplace(part, std::get<0>(std::move(lock)));
      start(part);
    }
    if (running.empty()) continue;
    std::vector<ChildId> ids;
    ids.reserve(running.size());
    for (const auto& [id, part] : running) ids.push_back(id);
    const Ended ended = machine.programs.waitForAny(ids);
    const int part = running.at(ended.id);
    running.erase(ended.id);
    const PartSteps& steps = job.parts[part - 1];
    if (pauseForAnotherTry(machine, part, steps, ended.end, retriesMade[part], options.retries)) {
      start(part);
      continue;
    }
    outcomes.record(part, finishPart(machine, part, steps, ended.end));
    locks.erase(part);
  }
  machine.programs.sayWhenStopped("");
  if (Outcome failed = outcomes.combined()) return failed;
  return runGlueCall(machine, job);
}

}  // namespace bandrun
