#include "bandrun/row_costs.h"

#include <gtest/gtest.h>

#include <numeric>

namespace bandrun {
namespace {

struct ShapeCase {
  int width, height, parts;
  std::optional<int> blockSize;
  int scale;
  std::optional<int> reducedBlock;
};

class EstimateShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EstimateShapes, TileTheReducedPictureOnItsBlocks) {
  const ShapeCase& given = GetParam();
  const EstimateShape shape =
      estimateShape(given.width, given.height, given.parts, given.blockSize);
  EXPECT_EQ(shape.scale, given.scale);
  EXPECT_EQ(shape.blockSize, given.reducedBlock);
  EXPECT_LE(static_cast<double>(shape.width) * shape.height, 1'000'000);
  ASSERT_FALSE(shape.strips.empty());
  EXPECT_LE(shape.strips.size(), 64u);
  int next = 0;
  for (const Rows& strip : shape.strips) {
    EXPECT_EQ(strip.first, next);
    EXPECT_GT(strip.count(), 0);
    EXPECT_EQ(strip.first % shape.blockSize.value_or(1), 0);
    next = strip.end;
  }
  EXPECT_EQ(next, shape.height);
  // The strips stand for the whole picture's rows, tiling it too.
  EXPECT_EQ(shape.wholeRows({0, shape.height}, given.height), (Rows{0, given.height}));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, EstimateShapes,
    ::testing::Values(ShapeCase{2560, 1440, 9, 32, 4, 8},  // a sixteenth of the area
                      ShapeCase{1920, 1080, 9, std::nullopt, 4, std::nullopt},
                      ShapeCase{64, 48, 9, std::nullopt, 1, std::nullopt},  // too few rows
                      ShapeCase{64, 48, 3, 32, 4, 8},
                      ShapeCase{20000, 20000, 9, 32, 20, 2},  // the area bounds it
                      ShapeCase{100, 1, 2, 32, 1, 32}));

TEST(RowCosts, SpreadEachStripEvenlyOverItsRows) {
  const std::vector<StripCost> strips = {{{0, 2}, 4.0}, {{2, 6}, 2.0}};
  EXPECT_EQ(rowCosts(6, strips), (std::vector<double>{2, 2, 0.5, 0.5, 0.5, 0.5}));
  // A measured cost below the single row's counts as nothing.
  EXPECT_EQ(rowCosts(3, std::vector<StripCost>{{{0, 1}, -3.0}, {{1, 3}, 2.0}}),
            (std::vector<double>{0, 1, 1}));
}

TEST(RowCosts, NothingMeasurableCountsEveryRowTheSame) {
  EXPECT_EQ(rowCosts(3, std::vector<StripCost>{{{0, 3}, 0.0}}), (std::vector<double>{1, 1, 1}));
}

struct PlanCase {
  const char* name;
  std::vector<double> costs;
  std::vector<double> weights;
  int edgeStep;
  std::vector<Rows> bands;
};

class BalancedBands : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BalancedBands, TileThePictureWithTheDearestPartAsCheapAsTheEdgesAllow) {
  const PlanCase& given = GetParam();
  EXPECT_EQ(balancedBands(given.costs, given.weights, given.edgeStep), given.bands);
}

std::vector<double> costs(std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> rows;
  for (const auto& [count, cost] : runs) rows.insert(rows.end(), count, cost);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, BalancedBands,
    ::testing::Values(
        PlanCase{"even", costs({{12, 1}}), {1, 1, 1}, 1, {{0, 4}, {4, 8}, {8, 12}}},
        // A cheap sky over a dear floor: the top part takes the sky and some floor.
        PlanCase{"uneven",
                 costs({{8, 0}, {8, 1}}),
                 {1, 1, 1, 1},
                 1,
                 {{0, 10}, {10, 12}, {12, 14}, {14, 16}}},
        PlanCase{"weights", costs({{12, 1}}), {2, 1, 1}, 1, {{0, 6}, {6, 9}, {9, 12}}},
        PlanCase{"blocks", costs({{64, 1}, {36, 3}}), {1, 1}, 32, {{0, 64}, {64, 100}}},
        PlanCase{"blocks even", costs({{100, 1}}), {1, 1}, 32, {{0, 64}, {64, 100}}},
        // Two blocks for four parts: the two parts left over get empty bands at the end.
        PlanCase{"fewer blocks than parts",
                 costs({{48, 1}}),
                 {1, 1, 1, 1},
                 32,
                 {{0, 32}, {32, 48}, {48, 48}, {48, 48}}},
        // Rows that cost nothing measurable are shared out by their count.
        PlanCase{"one dear row",
                 costs({{5, 0}, {1, 10}, {5, 0}}),
                 {1, 1, 1},
                 1,
                 {{0, 4}, {4, 7}, {7, 11}}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(BalancedBands, AWeightOfTwoTakesAboutTwiceTheCost) {
  std::vector<double> rows(1000);
  std::iota(rows.begin(), rows.end(), 1.0);  // every row dearer than the one above
  const std::vector<double> weights = {1, 2, 1, 1};
  const std::vector<Rows> bands = balancedBands(rows, weights, 1);
  ASSERT_EQ(bands.size(), 4u);
  const double single = costOf(rows, bands[0]);
  EXPECT_NEAR(costOf(rows, bands[1]) / single, 2.0, 0.02);
  EXPECT_NEAR(costOf(rows, bands[2]) / single, 1.0, 0.02);
  EXPECT_NEAR(costOf(rows, bands[3]) / single, 1.0, 0.02);
}

}  // namespace
}  // namespace bandrun
