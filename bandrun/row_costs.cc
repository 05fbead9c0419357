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
  if (std::accumulate(costs.begin(), costs.end(), 0.0) <= 0)
    std::fill(costs.begin(), costs.end(), 1.0);
  return costs;
}

double costOf(std::span<const double> rowCosts, Rows rows) {
  return std::accumulate(rowCosts.begin() + rows.first, rowCosts.begin() + rows.end, 0.0);
}

namespace {

// The picture cut at every edge a band may have: whole steps, the last one up to the height.
std::vector<Rows> unitsOf(int height, int edgeStep) {
  std::vector<Rows> units;
  for (int first = 0; first < height; first += edgeStep) {
    units.push_back({first, std::min(height, first + edgeStep)});
  }
  return units;
}

// Where the parts end (in units) when each in turn takes units, from `first` on, while its cost
// stays within `costPerWeight` times its weight; nothing when the units do not fit so.
std::optional<std::vector<std::size_t>> filledParts(std::span<const double> unitCosts,
                                                    std::span<const double> weights,
                                                    double costPerWeight, std::size_t first = 0) {
  std::vector<std::size_t> ends(weights.size(), unitCosts.size());
  std::size_t part = 0;
  double taken = 0;
  for (std::size_t unit = first; unit < unitCosts.size(); ++unit) {
    while (taken + unitCosts[unit] > costPerWeight * weights[part]) {
      ends[part] = unit;
      if (++part == weights.size()) return std::nullopt;
      taken = 0;
    }
    taken += unitCosts[unit];
  }
  return ends;
}

// Enough halvings to pin the dearest part's cost far below what a row's cost can tell.
constexpr int kSearchSteps = 100;

// The least cost per weight that every part keeps within: the job waits for its dearest part.
double leastCostPerWeight(std::span<const double> unitCosts, std::span<const double> weights) {
  double fits = std::accumulate(unitCosts.begin(), unitCosts.end(), 0.0) /
                *std::min_element(weights.begin(), weights.end());
  double fitsNot = 0;
  for (int step = 0; step < kSearchSteps; ++step) {
    const double middle = (fits + fitsNot) / 2;
    (filledParts(unitCosts, weights, middle) ? fits : fitsNot) = middle;
  }
  return fits;
}

// How far a part's end is from its fair share: by cost, then, among ends of the same cost (rows
// that cost nothing measurable), by rows.
struct Distance {
  double cost = 0;
  double rows = 0;
  bool operator<(const Distance& other) const {
    const double tolerance = 1e-9 * std::max(1.0, std::abs(cost) + std::abs(other.cost));
    if (std::abs(cost - other.cost) > tolerance) return cost < other.cost;
    return rows < other.rows;
  }
};

}  // namespace

namespace {

// The sum of values[from..to).
double sumOf(std::span<const double> values, std::size_t from, std::size_t to) {
  return std::accumulate(values.begin() + static_cast<std::ptrdiff_t>(from),
                         values.begin() + static_cast<std::ptrdiff_t>(to), 0.0);
}

// The earliest end of a part, from `least` up to `most`, after which the parts of `later` still
// keep within `limit`; the later a part ends, the less is left for them.
std::size_t earliestEnd(std::span<const double> unitCosts, std::span<const double> later,
                        double limit, std::size_t least, std::size_t most) {
  while (least < most) {
    const std::size_t middle = (least + most) / 2;
    if (filledParts(unitCosts, later, limit, middle)) {
      most = middle;
    } else {
      least = middle + 1;
    }
  }
  return least;
}

}  // namespace

std::vector<Rows> balancedBands(std::span<const double> rowCosts, std::span<const double> weights,
                                int edgeStep) {
  const int height = static_cast<int>(rowCosts.size());
  const std::vector<Rows> units = unitsOf(height, edgeStep);
  const auto rowOf = [&](std::size_t unit) {
    return unit < units.size() ? units[unit].first : height;
  };
  std::vector<double> unitCosts;
  unitCosts.reserve(units.size());
  for (const Rows& unit : units) unitCosts.push_back(costOf(rowCosts, unit));
  const double limit = leastCostPerWeight(unitCosts, weights);
  std::vector<Rows> bands;
  std::size_t first = 0;  // in units
  for (std::size_t part = 0; part < weights.size(); ++part) {
    const std::span<const double> later = weights.subspan(part + 1);
    std::size_t end = filledParts(unitCosts, weights.subspan(part), limit, first)->front();
    if (!later.empty()) {
      // Within the limit, the end nearest the part's fair share of what is left; at least one
      // unit while units are left, so that any empty bands come at the end.
      const double share = weights[part] / sumOf(weights, part, weights.size());
      const double fairCost = share * sumOf(unitCosts, first, unitCosts.size());
      const double fairRows = share * (height - rowOf(first));
      const std::size_t most = end;
      std::size_t candidate = earliestEnd(unitCosts, later, limit, std::min(first + 1, most), most);
      double cost = sumOf(unitCosts, first, candidate);
      Distance nearest{1e300, 1e300};
      for (; candidate <= most; ++candidate) {
        const Distance distance{std::abs(cost - fairCost),
                                std::abs(rowOf(candidate) - rowOf(first) - fairRows)};
        if (distance < nearest) {
          nearest = distance;
          end = candidate;
        }
        if (candidate < unitCosts.size()) cost += unitCosts[candidate];
      }
    }
    bands.push_back({rowOf(first), rowOf(end)});
    first = end;
  }
  return bands;
}

}  // namespace bandrun
