// The parts of the job in the current directory: part1.bat onwards, up to the one that calls
// the glue batch file. Part batch files of an earlier, larger job beyond it are no part of it.
#pragma once

#include <vector>

#include "bandrun/batch_files.h"
#include "bandrun/machine.h"

namespace bandrun {

struct JobParts {
  std::vector<PartSteps> parts;  // parts[n - 1] is part n; the last one calls the glue
  int count() const { return static_cast<int>(parts.size()); }
  const PartSteps& last() const { return parts.back(); }
};

Result<JobParts> readJobParts(Machine& machine);

// The whole job as the commands that look at it (status, preview) read it: its parts and the
// glue batch file here.
struct JobFiles {
  JobParts parts;
  GlueSteps glue;
};

Result<JobFiles> readJobFiles(Machine& machine);

}  // namespace bandrun
