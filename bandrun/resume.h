// What a resumed run leaves out: the parts that are done (band_currency.h) are kept, each said
// and its flag written anew so that the glue finds it current; the others are rendered.
#pragma once

#include <vector>

#include "bandrun/job_parts.h"

namespace bandrun {

// The parts to render, in part order: with `resume` those not done, else every part.
Result<std::vector<int>> partsToRender(Machine& machine, const JobParts& job, bool resume);

}  // namespace bandrun
