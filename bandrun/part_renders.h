// The renders of parts on this computer, so many at a time, shown as they go: the one loop of
// `bandrun local` (every part) and `bandrun part N` (one part, among the job's others).
#pragma once

#include <cstddef>
#include <map>

#include "bandrun/batch_files.h"
#include "bandrun/machine.h"

namespace bandrun {

// Each part's outcome, in part order.
class PartOutcomes {
 public:
  void record(int part, Outcome outcome);
  // Every failed part named; the status is the first failed part's.
  Outcome combined() const;

 private:
  std::map<int, Failure> failures_;
};

// The parts to render: part number -> its steps.
using PartsToRender = std::map<int, const PartSteps*>;

struct RenderPlan {
  std::size_t atOnce = 1;  // parts rendering at once
  int jobParts = 1;        // the display shows parts 1 to this
  int retries = 0;         // tries of a failed render after the first
};

// Renders `parts`, each behind its lock (a part that another run holds is refused), so many at
// a time, a failed render tried again as the plan says, each flag written as its part ends.
PartOutcomes renderParts(Machine& machine, const PartsToRender& parts, const RenderPlan& plan);

}  // namespace bandrun
