/*
 * Looks through the current directory again and again until every flag has an entry that counts,
 * or the time is up. The result lists the flags still missing, so an empty list is success and a
 * timeout is a filled list, not a Failure; only the caller's check can produce a Failure, and that
 * ends the wait at once.
 */
#include "bandrun/flag_wait.h"

#include <algorithm>

#include "bandrun/batch_lines.h"
#include "bandrun/messages.h"

namespace bandrun {
namespace {

// Of `flagNames`, those that no entry of the current directory names (case ignored) or whose
// entry does not count yet.
Result<std::vector<std::string>> missingFlags(const std::vector<std::string>& flagNames,
                                              const std::vector<std::string>& entries,
                                              const FlagCheck& counts) {
  std::vector<std::string> missing;
  for (const std::string& flag : flagNames) {
    const auto entry =
        std::find_if(entries.begin(), entries.end(),
                     [&flag](const std::string& name) { return sameDosName(name, flag); });
    if (entry == entries.end()) {
      missing.push_back(flag);
      continue;
    }
    // The check gets the entry's own spelling besides the flag's, as the two may differ in case.
    Result<bool> counted = counts(flag, *entry);
    if (const Failure* failed = failureOf(counted)) return *failed;
    if (!std::get<bool>(counted)) missing.push_back(flag);
  }
  return missing;
}

}  // namespace

Result<std::vector<std::string>> waitForFlags(Machine& machine,
                                              const std::vector<std::string>& flagNames,
                                              std::optional<int> timeoutSeconds,
                                              const FlagCheck& counts) {
  constexpr std::int64_t kMillisecondsPerSecond = 1000;
  const std::int64_t start = machine.host.millisecondsNow();
  Result<std::vector<std::string>> missing =
      missingFlags(flagNames, machine.host.directoryEntries("."), counts);
  if (failureOf(missing) != nullptr) return missing;
  if (!std::get<0>(missing).empty())
    machine.console.print(messages::waitingFor(std::get<0>(missing)));
  while (!std::get<0>(missing).empty()) {
    const std::int64_t waited = machine.host.millisecondsNow() - start;
    // Tested after a look, so a timeout of 0 still looks once.
    if (timeoutSeconds && waited >= *timeoutSeconds * kMillisecondsPerSecond) break;
    std::int64_t pause = kLookIntervalMilliseconds;
    // Shortens the last pause to end at the deadline: with 5 seconds and 4800 ms waited, it is at
    // most 200 ms, and one more look follows.
    if (timeoutSeconds) pause = std::min(pause, *timeoutSeconds * kMillisecondsPerSecond - waited);
    machine.host.pause(static_cast<int>(pause));
    // Only the flags still missing are looked up again; one that has counted stays counted even if
    // its file goes away.
    missing = missingFlags(std::get<0>(missing), machine.host.directoryEntries("."), counts);
    if (failureOf(missing) != nullptr) return missing;
  }
  return missing;
}

}  // namespace bandrun
