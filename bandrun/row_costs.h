// What the rows of a picture cost, and the bands of equal cost that follow from it. The costs
// come from an estimate: the picture rendered at a reduced size in strips, each strip's
// processor time spread evenly over the rows of the whole picture that it stands for. Pure.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace bandrun {

// Rows counted from 0, `first` included, `end` not: the -s and -e numbers of a render line.
struct Rows {
  int first = 0;
  int end = 0;
  int count() const { return end - first; }
  bool operator==(const Rows&) const = default;
};

// The reduced picture that the estimate renders and the strips that it is cut into.
struct EstimateShape {
  int scale = 1;  // each side of the picture divided by it
  int width = 0;
  int height = 0;
  std::optional<int> blockSize;  // with antialiasing: the block scaled down, strips on its edges
  std::vector<Rows> strips;      // rows of the reduced picture, tiling it
  // The rows of the whole picture that a row range of the reduced one stands for.
  Rows wholeRows(Rows reduced, int wholeHeight) const;
};

// The estimate for a picture of `width` x `height` in `parts` parts; `blockSize` when the render
// line antialiases.
EstimateShape estimateShape(int width, int height, int parts, std::optional<int> blockSize);

struct StripCost {
  Rows rows;  // of the whole picture
  double cost = 0;
};

// The cost of each row of a picture `height` rows high, from strips that tile it. Where every
// strip cost nothing measurable, every row costs the same.
std::vector<double> rowCosts(int height, std::span<const StripCost> strips);

// The parts' bands, tiling the picture in order, so that the dearest part's cost divided by its
// weight is as small as the edges allow (the job waits for that part); within that, each part
// ends nearest its weight's share of the cost left, so a part of weight 2 takes about twice a
// part of weight 1's. Every edge but the picture's end lies on a multiple of `edgeStep` (the
// renderer's block); a part gets at least one step while steps are left, and when the picture
// has fewer steps than parts, the parts left over get empty bands at its end.
std::vector<Rows> balancedBands(std::span<const double> rowCosts, std::span<const double> weights,
                                int edgeStep);

// The summed cost of `rows`.
double costOf(std::span<const double> rowCosts, Rows rows);

}  // namespace bandrun
