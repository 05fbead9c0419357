#include "bandrun/part_renders.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "bandrun/part_run.h"
#include "bandrun/progress_display.h"

namespace bandrun {
namespace {

struct RunningRender {
  int part = 0;
  std::int64_t start = 0;  // the monotonic clock's
};

class PartRenders {
 public:
  PartRenders(Machine& machine, const PartsToRender& parts, const RenderPlan& plan)
      : parts_(parts),
        plan_(plan),
        display_(machine.host, machine.console, plan.jobParts, partNumbers(parts)),
        shown_{machine.host, machine.programs, display_, machine.toldOfDosRenderer},
        machine_(machine) {}

  PartOutcomes run() {
    auto next = parts_.begin();
    while (next != parts_.end() || !running_.empty() || !retryAt_.empty()) {
      // A part waiting to be tried again leaves its place to another meanwhile; once due, it
      // takes the first place free.
      startTriesDue();
      for (; next != parts_.end() && running_.size() < plan_.atOnce; ++next) take(next->first);
      display_.refresh();
      if (!running_.empty() || !retryAt_.empty()) waitAWhile();
    }
    display_.finish();
    machine_.toldOfDosRenderer = shown_.toldOfDosRenderer;
    return std::move(outcomes_);
  }

 private:
  static std::set<int> partNumbers(const PartsToRender& parts) {
    std::set<int> numbers;
    for (const auto& [part, steps] : parts) numbers.insert(part);
    return numbers;
  }

  // A part that another run holds is not started; its refusal is its outcome.
  void take(int part) {
    Result<std::unique_ptr<PartLock>> lock = beginPart(shown_, part, *parts_.at(part));
    if (const Failure* refused = failureOf(lock)) {
      outcomes_.record(part, *refused);
      return;
    }
    locks_.emplace(part, std::get<std::unique_ptr<PartLock>>(std::move(lock)));
    start(part);
  }

  // Each try of the render appends to the part's log behind a header of its own.
  void start(int part) {
    const std::int64_t now = shown_.host.millisecondsNow();
    const Started started = startRender(shown_, part, *parts_.at(part));
    if (!started.started()) {
      finish(part, started.refusal, 0);
      return;
    }
    running_.emplace(started.id, RunningRender{part, now});
    display_.started(part);
  }

  void startTriesDue() {
    const std::int64_t now = shown_.host.millisecondsNow();
    for (auto due = retryAt_.begin(); due != retryAt_.end() && running_.size() < plan_.atOnce;) {
      if (due->second > now) {
        ++due;
        continue;
      }
      const int part = due->first;
      due = retryAt_.erase(due);
      start(part);
    }
  }

  // Until the next redraw, or the next try that is due before it.
  int waitLimit() {
    std::int64_t limit = kRedrawIntervalMilliseconds;
    const std::int64_t now = shown_.host.millisecondsNow();
    for (const auto& [part, at] : retryAt_) {
      limit = std::min(limit, std::max<std::int64_t>(0, at - now));
    }
    return static_cast<int>(limit);
  }

  void waitAWhile() {
    if (running_.empty()) {
      shown_.host.pause(waitLimit());
      return;
    }
    std::vector<ChildId> ids;
    ids.reserve(running_.size());
    for (const auto& [id, render] : running_) ids.push_back(id);
    const std::optional<Ended> ended = shown_.programs.waitForAnyWithin(ids, waitLimit());
    if (!ended) return;
    const RunningRender render = running_.at(ended->id);
    running_.erase(ended->id);
    if (const std::optional<int> pause =
            pauseBeforeAnotherTry(shown_, render.part, *parts_.at(render.part), ended->end,
                                  retriesMade_[render.part], plan_.retries)) {
      retryAt_[render.part] = shown_.host.millisecondsNow() + *pause;
      return;
    }
    finish(render.part, ended->end, shown_.host.millisecondsNow() - render.start);
  }

  void finish(int part, const ProgramEnd& end, std::int64_t took) {
    display_.ended(part, end.succeeded());
    outcomes_.record(part, finishPart(shown_, part, *parts_.at(part), end, took));
    locks_.erase(part);
  }

  const PartsToRender& parts_;
  RenderPlan plan_;
  ProgressDisplay display_;
  Machine shown_;  // the machine with the display as its console
  Machine& machine_;
  std::map<ChildId, RunningRender> running_;
  std::map<int, std::unique_ptr<PartLock>> locks_;  // held while the part renders
  std::map<int, int> retriesMade_;
  std::map<int, std::int64_t> retryAt_;  // parts waiting to be tried again: when (monotonic)
  PartOutcomes outcomes_;
};

}  // namespace

void PartOutcomes::record(int part, Outcome outcome) {
  if (outcome) failures_.emplace(part, std::move(*outcome));
}

Outcome PartOutcomes::combined() const {
  if (failures_.empty()) return std::nullopt;
  Failure all{failures_.begin()->second.status, ""};
  for (const auto& [part, failure] : failures_) all.message += failure.message;
  return all;
}

PartOutcomes renderParts(Machine& machine, const PartsToRender& parts, const RenderPlan& plan) {
  return PartRenders(machine, parts, plan).run();
}

}  // namespace bandrun
