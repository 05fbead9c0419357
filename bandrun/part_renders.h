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

// Renders `parts` (part number -> its steps), `atOnce` at a time, each flag written as its part
// ends. The display shows parts 1 to `jobParts`.
PartOutcomes renderParts(Machine& machine, const std::map<int, const PartSteps*>& parts,
                         std::size_t atOnce, int jobParts);

}  // namespace bandrun
