// How the run was started: the arguments and environment variables as the DOS program saw them,
// which every program takes the same way (common/invocation.h).
#pragma once

#include "common/invocation.h"

namespace bandjobs {

using bandfarm::environmentValue;
using bandfarm::ProgramArguments;

}  // namespace bandjobs
