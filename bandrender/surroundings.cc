/*
 * Gathers, in one call, the environment, process and clock details that a run depends on; the
 * platform parts come from the `host` functions.
 */
#include "bandrender/surroundings.h"

#include <chrono>
#include <cstdlib>

#include "common/render_progress.h"

namespace bandrender {
namespace {

long long unixMilliseconds() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}

// A variable set to nothing counts as unset, so no progress file is asked for.
std::optional<std::string> nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

Surroundings currentSurroundings() {
  return {nonEmptyVariable(bandfarm::kProgressVariable), host::computerName(), host::processId(),
          unixMilliseconds, host::previewPossible(), host::processIdentity()};
}

}  // namespace bandrender
