#include "bandrun/local_run.h"

#include "bandrun/job_parts.h"
#include "bandrun/part_renders.h"
#include "bandrun/part_run.h"

namespace bandrun {

Outcome runLocal(Machine& machine, std::optional<int> jobs) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  std::map<int, const PartSteps*> parts;
  for (int part = 1; part <= job.count(); ++part) parts.emplace(part, &job.parts[part - 1]);
  const auto atOnce = static_cast<std::size_t>(jobs.value_or(job.count()));
  if (Outcome failed = renderParts(machine, parts, atOnce, job.count()).combined()) return failed;
  return runGlueCall(machine, job.count(), job.last());
}

}  // namespace bandrun
