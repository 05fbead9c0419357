// `bandrun status`: the job's state gathered from what every computer of the share sees in the
// job's directory (flags, bands, locks, records, progress files) and told as lines or as JSON.
#pragma once

#include "bandrun/job_status.h"
#include "bandrun/machine.h"

namespace bandrun {

// The job in the current directory as it stands.
Result<JobStatus> gatherJobStatus(Machine& machine);

// Prints it; the exit status is statusExit's (0, 1 or 3), given as a failure without a message
// when it is not 0.
Outcome runStatus(Machine& machine, bool json);

}  // namespace bandrun
