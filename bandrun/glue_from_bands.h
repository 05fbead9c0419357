// `bandrun glue --from-bands`: the glue without flags, for a job whose glue removed them or
// whose glue failed: it glues when every part is done, by the one rule of band_currency.h,
// and otherwise refuses, naming each part that is not done and why.
#pragma once

#include "bandrun/machine.h"

namespace bandrun {

// In the glue directory, where the job's batch files are.
Outcome runGlueFromBands(Machine& machine);

}  // namespace bandrun
