// The glue's wait for the parts' flag files: a look at the directory, then a pause, until every
// flag is there (its name's case ignored, as on DOS) or the time is up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bandrun/machine.h"

namespace bandrun {

inline constexpr int kLookIntervalMilliseconds = 200;

// Names the parts it waits for once, when any flag is missing at the first look. Returns the
// flag names still missing when `timeoutSeconds` ran out; empty when all are there.
std::vector<std::string> waitForFlags(Machine& machine, const std::vector<std::string>& flagNames,
                                      std::optional<int> timeoutSeconds);

// Of `flagNames`, those that no entry of the current directory names, case ignored.
std::vector<std::string> missingFlags(const std::vector<std::string>& flagNames,
                                      const std::vector<std::string>& entries);

}  // namespace bandrun
