// What each row of a job's picture costs to render, estimated with work far cheaper than the
// job: the picture at a reduced size, cut into strips rendered with one thread each through
// bandrender, three per processor at a time, with the render line's own quality switches. A
// strip's cost is its processor time less that of a render of a single row (the scene's parsing
// and the renderer's start, which every part pays alike); processor time, unlike the time on
// the clock, hardly grows when the strips share the processors with each other or other work.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bandrun/batch_files.h"
#include "bandrun/failure.h"
#include "bandrun/machine.h"
#include "bandrun/row_costs.h"

namespace bandrun {

// What the render line says of the picture.
struct PictureFacts {
  int width = 0;
  int height = 0;
  int blockSize = 0;  // the renderer's block (+BS)
  bool antialiased = false;
};

struct CostEstimate {
  EstimateShape shape;
  std::vector<double> rowCosts;  // one per row of the whole picture, in milliseconds
  int renders = 0;
  std::int64_t wallMilliseconds = 0;
  std::int64_t cpuMilliseconds = 0;
};

// `part`: the steps of a part of the job, whose render line the strips' lines are made from.
Result<CostEstimate> estimateCosts(Machine& machine, const PartSteps& part,
                                   const PictureFacts& picture, int parts);

}  // namespace bandrun
