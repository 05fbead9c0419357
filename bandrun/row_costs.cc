#include "bandrun/row_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace bandrun {
namespace {

// A sixteenth of the picture's area costs a sixteenth of its render, spread over every core.
constexpr int kMostScaleForPrecision = 4;
// Every run pays for the whole picture's area; beyond this many pixels the picture is reduced
// further, so that no estimate costs like a part.
constexpr double kMostEstimatePixels = 1'000'000;
// Enough strips for each edge to fall within a strip of a few, not too many runs at once.
constexpr int kStripsPerPart = 4;
constexpr int kMostStrips = 64;

int reducedSide(int side, int scale) { return std::max(1, (side + scale - 1) / scale); }

int scaleFor(int width, int height, int strips) {
  const int forPrecision = std::clamp(height / strips, 1, kMostScaleForPrecision);
  const double area = static_cast<double>(width) * height;
  const int forArea = static_cast<int>(std::ceil(std::sqrt(area / kMostEstimatePixels)));
  return std::max(forPrecision, forArea);
}

// Strips of whole `unit`s of rows, as even as the units allow.
std::vector<Rows> stripsOf(int height, int unit, int strips) {
  const int units = (height + unit - 1) / unit;
  const int count = std::min(strips, units);
  std::vector<Rows> cut;
  for (int strip = 0; strip < count; ++strip) {
    const int first = strip * units / count * unit;
    const int end = std::min(height, (strip + 1) * units / count * unit);
    cut.push_back({first, end});
  }
  return cut;
}

}  // namespace

Rows EstimateShape::wholeRows(Rows reduced, int wholeHeight) const {
  const auto whole = [&](int row) {
    return static_cast<int>(static_cast<std::int64_t>(row) * wholeHeight / height);
  };
  return {whole(reduced.first), whole(reduced.end)};
}

EstimateShape estimateShape(int width, int height, int parts, std::optional<int> blockSize) {
  const int strips = std::clamp(kStripsPerPart * parts, 1, kMostStrips);
  EstimateShape shape;
  shape.scale = scaleFor(width, height, strips);
  shape.width = reducedSide(width, shape.scale);
  shape.height = reducedSide(height, shape.scale);
  // The block keeps its share of the picture, so antialiasing compares what it would compare.
  if (blockSize) shape.blockSize = std::max(1, (*blockSize + shape.scale / 2) / shape.scale);
  shape.strips = stripsOf(shape.height, shape.blockSize.value_or(1), strips);
  return shape;
}

std::vector<double> rowCosts(int height, std::span<const StripCost> strips) {
  std::vector<double> costs(static_cast<std::size_t>(height), 0.0);
  for (const StripCost& strip : strips) {
    if (strip.rows.count() <= 0) continue;
    const double perRow = std::max(0.0, strip.cost) / strip.rows.count();
    std::fill(costs.begin() + strip.rows.first, costs.begin() + strip.rows.end, perRow);
  }
  if (std::accumulate(costs.begin(), costs.end(), 0.0) <= 0) std::fill(costs.begin(), costs.end(), 1.0);
  return costs;
}

double costOf(std::span<const double> rowCosts, Rows rows) {
  return std::accumulate(rowCosts.begin() + rows.first, rowCosts.begin() + rows.end, 0.0);
}

std::vector<Rows> balancedBands(std::span<const double> rowCosts, std::span<const double> weights,
                                int edgeStep) {
  const int height = static_cast<int>(rowCosts.size());
  std::vector<double> before(rowCosts.size() + 1, 0.0);  // before[r]: the cost of rows 0..r-1
  std::partial_sum(rowCosts.begin(), rowCosts.end(), before.begin() + 1);
  const double totalWeight = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<Rows> bands;
  double weightSoFar = 0;
  int first = 0;
  for (std::size_t part = 0; part + 1 < weights.size(); ++part) {
    weightSoFar += weights[part];
    const double target = before.back() * weightSoFar / totalWeight;
    // The edge nearest the target, at least one step on while rows are left.
    int best = height;
    for (int edge = std::min(height, (first / edgeStep + 1) * edgeStep);; edge += edgeStep) {
      edge = std::min(edge, height);
      if (best == height || std::abs(before[edge] - target) < std::abs(before[best] - target)) {
        best = edge;
      }
      if (edge == height || before[edge] >= target) break;
    }
    bands.push_back({first, best});
    first = best;
  }
  bands.push_back({first, height});
  return bands;
}

}  // namespace bandrun
