/*
 * Reads and checks the whole job, renders the chosen parts, and calls the glue only when no render
 * failed. Each step returns its failure at once, so a job refused by checkJob has rendered
 * nothing.
 */
#include "bandrun/local_run.h"

#include "bandrun/job_checks.h"
#include "bandrun/job_parts.h"
#include "bandrun/messages.h"
#include "bandrun/part_renders.h"
#include "bandrun/part_run.h"
#include "bandrun/resume.h"

namespace bandrun {

Outcome runLocal(Machine& machine, const LocalOptions& options) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  if (Outcome failed = checkJob(machine, job)) return failed;
  const auto atOnce = static_cast<std::size_t>(options.jobs.value_or(job.count()));

  Result<std::vector<int>> toRender = partsToRender(machine, job, options.resume);
  if (const Failure* failed = failureOf(toRender)) return *failed;
  PartsToRender parts;
  for (const int part : std::get<std::vector<int>>(toRender)) {
    // Part 1 is at index 0. The map holds pointers into job, which must stay alive and unchanged
    // until renderParts returns.
    parts.emplace(part, &job.parts[part - 1]);
  }
  // The hint to resume is set only while parts render, and cleared before the glue.
  machine.programs.sayWhenStopped(messages::localStopped());
  const PartOutcomes outcomes =
      renderParts(machine, parts, {atOnce, job.count(), options.retries});
  machine.programs.sayWhenStopped("");
  if (Outcome failed = outcomes.combined()) return failed;
  return runGlueCall(machine, job);
}

}  // namespace bandrun
