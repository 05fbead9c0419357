#include "bandrun/flag_wait.h"

#include <algorithm>

#include "bandrun/batch_lines.h"
#include "bandrun/messages.h"

namespace bandrun {

std::vector<std::string> missingFlags(const std::vector<std::string>& flagNames,
                                      const std::vector<std::string>& entries) {
  std::vector<std::string> missing;
  for (const std::string& flag : flagNames) {
    const bool present =
        std::any_of(entries.begin(), entries.end(),
                    [&flag](const std::string& entry) { return sameDosName(entry, flag); });
    if (!present) missing.push_back(flag);
  }
  return missing;
}

std::vector<std::string> waitForFlags(Machine& machine, const std::vector<std::string>& flagNames,
                                      std::optional<int> timeoutSeconds) {
  constexpr std::int64_t kMillisecondsPerSecond = 1000;
  const std::int64_t start = machine.host.millisecondsNow();
  std::vector<std::string> missing = missingFlags(flagNames, machine.host.directoryEntries("."));
  if (!missing.empty()) machine.console.print(messages::waitingFor(missing));
  while (!missing.empty()) {
    const std::int64_t waited = machine.host.millisecondsNow() - start;
    if (timeoutSeconds && waited >= *timeoutSeconds * kMillisecondsPerSecond) break;
    std::int64_t pause = kLookIntervalMilliseconds;
    if (timeoutSeconds) pause = std::min(pause, *timeoutSeconds * kMillisecondsPerSecond - waited);
    machine.host.pause(static_cast<int>(pause));
    missing = missingFlags(missing, machine.host.directoryEntries("."));
  }
  return missing;
}

}  // namespace bandrun
