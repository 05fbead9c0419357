// The band plan: how a picture of `height` rows is cut into `partCount` horizontal bands.
#pragma once

#include <cstdint>
#include <vector>

namespace bandjobs {

// One part's row range; the renderer starts the band on startRow and ends it on endRow.
struct Band {
  int16_t partNumber = 0;
  int16_t startRow = 0;
  int16_t endRow = 0;
};

// height / partCount to the nearest integer, an exact half to the even one; 0 when partCount
// is below 1 (no band is made then).
int16_t bandHeight(int16_t height, int16_t partCount);

// The bands in part order: each starts where the one before ended, the first at row 0, the
// last ends at height. With a height of 0 or more no row lies beyond height, so the late
// bands of a plan with more parts than rows are empty (height to height). A partCount below
// 1 gives no band.
std::vector<Band> bandPlan(int16_t height, int16_t partCount);

}  // namespace bandjobs
