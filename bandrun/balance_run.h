// bandrun balance: the parts' rows moved so that every part costs about the same, after an
// estimate of what each row of the picture costs (cost_estimate.h). Only the -s and -e numbers
// of the part batch files change; a file whose numbers stay is not written, the others are
// replaced whole.
#pragma once

#include <vector>

#include "bandrun/failure.h"
#include "bandrun/machine.h"

namespace bandrun {

// `weights`: the parts' relative speeds, one per part; empty: every part the same.
Outcome runBalance(Machine& machine, const std::vector<double>& weights);

}  // namespace bandrun
