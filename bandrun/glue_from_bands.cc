/*
 * Checks each part in the current directory and hands over to glueBands only when none is left
 * undone, with no wait for flag files.
 */
#include "bandrun/glue_from_bands.h"

#include "bandrun/band_currency.h"
#include "bandrun/glue_run.h"
#include "bandrun/job_parts.h"
#include "bandrun/messages.h"

namespace bandrun {

Outcome runGlueFromBands(Machine& machine) {
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobParts>(read);
  std::string notDone;
  // The loop runs on past a part that isn't done, so that one refusal names them all; parts count
  // from 1, the vector from 0.
  for (int part = 1; part <= job.count(); ++part) {
    const PartDoneness doneness = partDoneness(machine.host, part, job.parts[part - 1]);
    if (!doneness.done()) notDone += messages::partNotDone(part, doneness.notDone, doneness.limit.newest);
  }
  if (!notDone.empty()) return Failure{kExitFailed, notDone + messages::notGluedFromBands()};
  Result<GlueSteps> glue = readGlue(machine, kGlueFileName);
  if (const Failure* failed = failureOf(glue)) return *failed;
  return glueBands(machine, std::get<GlueSteps>(glue));
}

}  // namespace bandrun
