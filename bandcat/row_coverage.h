#pragma once
// Which canvas rows some band image wrote. Every band header carries the whole picture's
// height, so a band that ended early shows only as rows that no band wrote.

#include <optional>
#include <string>
#include <vector>

namespace bandcat {

// Rows `first` to `last` (counted from 0) that no band wrote; `after` names the band whose
// rows end right before them, the one that most likely ended early.
struct RowGap {
  int first = 0;
  int last = 0;
  std::optional<std::string> after;
  bool operator==(const RowGap&) const = default;
};

class RowCoverage {
 public:
  // Rows `first` up to (not including) `end` came from `bandName`.
  void add(int first, int end, const std::string& bandName);
  // The runs of rows of a canvas `height` rows high that no band wrote, from the top.
  std::vector<RowGap> gaps(int height) const;

 private:
  struct Rows {
    int first;
    int end;
    std::string bandName;
  };
  std::vector<Rows> written_;  // one entry per band, in the order they were copied
};

}  // namespace bandcat
