// The run of BANDJOBS, from its arguments to one of its three ends; it never returns.
#pragma once

#include "bandjobs/invocation.h"

namespace bandjobs {

[[noreturn]] void runJob(const ProgramArguments& arguments);

}  // namespace bandjobs
