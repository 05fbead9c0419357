#include "bandrun/local_run.h"

#include "bandrun/band_currency.h"
#include "bandrun/job_checks.h"
#include "bandrun/job_parts.h"
#include "bandrun/messages.h"
#include "bandrun/part_renders.h"
#include "bandrun/part_run.h"

namespace bandrun {
namespace {

// The parts of the job still to render: all of them, or with `resume` those not done. A kept
// part's flag is written anew, so that the glue finds it current.
PartsToRender partsToRender(Machine& machine, const JobParts& job, bool resume,
                                 PartOutcomes& outcomes) {
  PartsToRender parts;
  for (int part = 1; part <= job.count(); ++part) {
    const PartSteps& steps = job.parts[part - 1];
    const PartDoneness doneness =
        resume ? partDoneness(machine.host, part, steps) : PartDoneness{NotDone::noBand, 0, {}};
    if (!doneness.done()) {
      parts.emplace(part, &steps);
      continue;
    }
    machine.console.print(messages::partKept(part, doneness.bandTime));
    if (const std::string fault = writeFlag(machine, part, steps, steps.flagText); !fault.empty()) {
      outcomes.record(part, Failure{kExitFailed, fault});
    }
  }
  return parts;
}

}  // namespace

Outcome runLocal(Machine& machine, const LocalOptions& options) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  if (Outcome failed = checkJob(machine, job)) return failed;
  const auto atOnce = static_cast<std::size_t>(options.jobs.value_or(job.count()));

  PartOutcomes outcomes;
  const PartsToRender parts = partsToRender(machine, job, options.resume, outcomes);
  outcomes.add(renderParts(machine, parts, {atOnce, job.count(), options.retries}));
  if (Outcome failed = outcomes.combined()) return failed;
  return runGlueCall(machine, job);
}

}  // namespace bandrun
