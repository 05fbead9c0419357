#include "bandcat/row_coverage.h"

#include <algorithm>

namespace bandcat {

void RowCoverage::add(int first, int end, const std::string& bandName) {
  if (first < end) written_.push_back({first, end, bandName});
}

std::vector<RowGap> RowCoverage::gaps(int height) const {
  std::vector<Rows> byFirst = written_;
  std::ranges::stable_sort(byFirst, {}, &Rows::first);
  std::vector<RowGap> found;
  int covered = 0;  // every row above this one was written
  for (const Rows& rows : byFirst) {
    if (rows.first > covered) found.push_back({covered, rows.first - 1, std::nullopt});
    covered = std::max(covered, rows.end);
  }
  if (covered < height) found.push_back({covered, height - 1, std::nullopt});
  // The band named last of those ending at the gap: its rows are the ones that stayed.
  for (RowGap& gap : found) {
    for (const Rows& rows : written_) {
      if (rows.end == gap.first) gap.after = rows.bandName;
    }
  }
  return found;
}

}  // namespace bandcat
