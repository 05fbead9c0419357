/*
 * Walks the parts in order and sorts each by its doneness: the unfinished go on the returned list,
 * the done ones are announced and reflagged at once.
 */
#include "bandrun/resume.h"

#include "bandrun/band_currency.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"

namespace bandrun {

Result<std::vector<int>> partsToRender(Machine& machine, const JobParts& job, bool resume) {
  std::vector<int> parts;
  for (int part = 1; part <= job.count(); ++part) {
    const PartSteps& steps = job.parts[part - 1];
    const PartDoneness doneness =
        resume ? partDoneness(machine.host, part, steps) : PartDoneness{.notDone = NotDone::noBand};
    if (!doneness.done()) {
      parts.push_back(part);
      continue;
    }
    machine.console.print(messages::partKept(part, doneness.bandTime));
    // The first flag that fails to be written ends the walk with a Failure in place of the list.
    if (const std::string fault = writeFlag(machine, part, steps, steps.flagText); !fault.empty()) {
      return Failure{kExitFailed, fault};
    }
  }
  return parts;
}

}  // namespace bandrun
