// `bandrun local`: every part of the job on this computer, so many at a time, then the glue.
#pragma once

#include <optional>

#include "bandrun/machine.h"

namespace bandrun {

struct LocalOptions {
  std::optional<int> jobs{};  // parts at once; nothing: every part at once
  bool resume = false;        // render only the parts that are not done; keep the others
  int retries = 0;            // tries of a failed render after the first
};

// The glue runs only when every part rendered or was kept.
Outcome runLocal(Machine& machine, const LocalOptions& options);

}  // namespace bandrun
