#include "bandrun/local_run.h"

#include <map>

#include "bandrun/job_parts.h"
#include "bandrun/part_run.h"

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

Outcome runLocal(Machine& machine, std::optional<int> jobs) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  const std::size_t atOnce = static_cast<std::size_t>(jobs.value_or(job.count()));

  PartOutcomes outcomes;
  std::map<ChildId, int> running;  // child -> its part
  std::map<int, std::unique_ptr<PartLock>> locks;
  int next = 1;
  while (next <= job.count() || !running.empty()) {
    while (next <= job.count() && running.size() < atOnce) {
      const PartSteps& steps = job.parts[next - 1];
      Result<std::unique_ptr<PartLock>> lock = beginPart(machine, next, steps);
      if (const Failure* refused = failureOf(lock)) {
        outcomes.record(next++, *refused);
        continue;
      }
      const Started started = machine.programs.start(renderCommand(machine, steps));
      if (started.started()) {
        running.emplace(started.id, next);
        locks.emplace(next, std::get<0>(std::move(lock)));
      } else {
        outcomes.record(next, finishPart(machine, next, steps, started.refusal));
      }
      ++next;
    }
    if (running.empty()) continue;
    std::vector<ChildId> ids;
    ids.reserve(running.size());
    for (const auto& [id, part] : running) ids.push_back(id);
    const Ended ended = machine.programs.waitForAny(ids);
    const int part = running.at(ended.id);
    running.erase(ended.id);
    outcomes.record(part, finishPart(machine, part, job.parts[part - 1], ended.end));
    locks.erase(part);
  }
  if (Outcome failed = outcomes.combined()) return failed;
  return runGlueCall(machine, job.count(), job.last());
}

}  // namespace bandrun
