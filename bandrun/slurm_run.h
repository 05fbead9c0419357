// `bandrun slurm`: the job submitted to Slurm and its ids recorded; with --wait, or later with
// --follow, followed to its end.
#pragma once

#include <map>
#include <string>

#include "bandrun/command_line.h"
#include "bandrun/machine.h"
#include "bandrun/slurm_jobs.h"

namespace bandrun {

inline constexpr int kFollowIntervalMilliseconds = 250;
// While slurmctld does not answer, the looks at the jobs come ever further apart, up to this.
inline constexpr int kLongestRetryMilliseconds = 60'000;

Outcome runSlurm(Machine& machine, const SlurmRequest& request);

// The Slurm jobs recorded in this job's directory, if any.
std::optional<SlurmJobsRecord> recordedSlurmJobs(Machine& machine);

// Slurm's state of each part's task and of the glue job (PENDING, RUNNING, COMPLETED, ...), as
// scontrol tells it now; a task or job that Slurm no longer knows is left out.
struct SlurmJobStates {
  std::map<int, SlurmJobRecord> parts;  // part -> its task
  std::optional<SlurmJobRecord> glue;
};
Result<SlurmJobStates> slurmJobStates(Machine& machine, const SlurmJobsRecord& jobs);

}  // namespace bandrun
