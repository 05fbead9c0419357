/*
 * Reads part batch files in number order until one calls the glue batch file, so the length of a
 * job is found by reading it. The first failure ends the reading, and no half-read job is handed
 * on.
 */
#include "bandrun/job_parts.h"

#include "bandrun/glue_run.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"

namespace bandrun {

Result<JobParts> readJobParts(Machine& machine) {
  JobParts job;
  for (int part = 1;; ++part) {
    if (!machine.host.exists(machine.host.pathIgnoringCase(partFileName(part)))) {
      // With part1.bat and part2.bat read and no third file, part is 3 and the message is given 2.
      return Failure{kExitFailed, messages::noLastPart(part - 1)};
    }
    Result<PartSteps> read = readPart(machine, part);
    if (const Failure* failed = failureOf(read)) return *failed;
    job.parts.push_back(std::get<PartSteps>(std::move(read)));
    if (job.last().glueFile) return job;
  }
}

Result<JobFiles> readJobFiles(Machine& machine) {
  Result<JobParts> parts = readJobParts(machine);
  if (const Failure* failed = failureOf(parts)) return *failed;
  Result<GlueSteps> glue = readGlue(machine, kGlueFileName);
  if (const Failure* failed = failureOf(glue)) return *failed;
  return JobFiles{std::get<JobParts>(std::move(parts)), std::get<GlueSteps>(std::move(glue))};
}

}  // namespace bandrun
