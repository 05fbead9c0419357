// One run of bandrun, from its arguments to its exit status; the one place that prints a
// failure.
#pragma once

#include <span>
#include <string>

#include "bandrun/machine.h"

namespace bandrun {

// `arguments` as the program got them, its own path first.
int runBandrun(std::span<const std::string> arguments, Machine& machine);

}  // namespace bandrun
