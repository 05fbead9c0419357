// The glue's wait for the parts' flag files: a look at the directory, then a pause, until every
// flag is there (its name's case ignored, as on DOS) and counts, or the time is up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bandrun/machine.h"

namespace bandrun {

inline constexpr int kLookIntervalMilliseconds = 200;

// Whether the flag `flagName`, found as the entry `entry` here, counts: true; false while it
// is an earlier run's; a failure ends the wait at once.
using FlagCheck =
    std::function<Result<bool>(const std::string& flagName, const std::string& entry)>;

// Names the parts it waits for once, when any flag is missing at the first look. Returns the
// flag names still missing when `timeoutSeconds` ran out; empty when all are there.
Result<std::vector<std::string>> waitForFlags(Machine& machine,
                                              const std::vector<std::string>& flagNames,
                                              std::optional<int> timeoutSeconds,
                                              const FlagCheck& counts);

}  // namespace bandrun
