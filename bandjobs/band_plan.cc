#include "bandjobs/band_plan.h"

#include <algorithm>
#include <cstdlib>

namespace bandjobs {

int16_t bandHeight(int16_t height, int16_t partCount) {
  if (partCount < 1) return 0;
  // Integer arithmetic on the magnitude: a float quotient may not land exactly on the half.
  const int magnitude = std::abs(int{height});
  int quotient = magnitude / partCount;
  const int twiceRemainder = 2 * (magnitude % partCount);
  if (twiceRemainder > partCount || (twiceRemainder == partCount && quotient % 2 == 1)) {
    ++quotient;
  }
  return static_cast<int16_t>(height < 0 ? -quotient : quotient);
}

std::vector<Band> bandPlan(int16_t height, int16_t partCount) {
  std::vector<Band> bands;
  const int rowsPerBand = bandHeight(height, partCount);
  int startRow = 0;
  for (int partNumber = 1; partNumber <= partCount; ++partNumber) {
    int endRow = partNumber < partCount ? startRow + rowsPerBand : height;
    // A band never reaches beyond the picture; a negative height keeps its plain bands.
    if (height >= 0) endRow = std::min(endRow, int{height});
    bands.push_back({static_cast<int16_t>(partNumber), static_cast<int16_t>(startRow),
                     static_cast<int16_t>(endRow)});
    startRow = endRow;
  }
  return bands;
}

}  // namespace bandjobs
