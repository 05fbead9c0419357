// `bandrun local`: every part of the job on this computer, so many at a time, then the glue.
#pragma once

#include <optional>

#include "bandrun/machine.h"

namespace bandrun {

// Without `jobs`, every part at once. The glue runs only when every part rendered.
Outcome runLocal(Machine& machine, std::optional<int> jobs);

}  // namespace bandrun
