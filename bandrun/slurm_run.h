// `bandrun slurm`: the job submitted to Slurm, and with --wait followed to its end.
#pragma once

#include <string>
#include <vector>

#include "bandrun/machine.h"

namespace bandrun {

inline constexpr int kFollowIntervalMilliseconds = 250;

Outcome runSlurm(Machine& machine, bool wait, const std::vector<std::string>& sbatchOptions);

}  // namespace bandrun
