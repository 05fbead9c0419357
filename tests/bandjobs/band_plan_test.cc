#include "bandjobs/band_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace bandjobs {
namespace {

using Rows = std::vector<std::pair<int, int>>;  // start row, end row of parts 1, 2, ...

struct PlanCase {
  int height;
  int partCount;
  int bandHeight;
  Rows bands;
};

const PlanCase kPlans[] = {
    {200, 2, 100, {{0, 100}, {100, 200}}},
    {200, 3, 67, {{0, 67}, {67, 134}, {134, 200}}},
    {480, 3, 160, {{0, 160}, {160, 320}, {320, 480}}},
    {480, 9, 53,
     {{0, 53}, {53, 106}, {106, 159}, {159, 212}, {212, 265}, {265, 318}, {318, 371},
      {371, 424}, {424, 480}}},
    {768, 7, 110,
     {{0, 110}, {110, 220}, {220, 330}, {330, 440}, {440, 550}, {550, 660}, {660, 768}}},
    {200, 1, 200, {{0, 200}}},
    // Exact halves go to the even neighbour, down as well as up.
    {100, 8, 12, {{0, 12}, {12, 24}, {24, 36}, {36, 48}, {48, 60}, {60, 72}, {72, 84}, {84, 100}}},
    {300, 8, 38,
     {{0, 38}, {38, 76}, {76, 114}, {114, 152}, {152, 190}, {190, 228}, {228, 266}, {266, 300}}},
    {60, 8, 8, {{0, 8}, {8, 16}, {16, 24}, {24, 32}, {32, 40}, {40, 48}, {48, 56}, {56, 60}}},
    {20, 8, 2, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 12}, {12, 14}, {14, 20}}},
    {-100, 8, -12,
     {{0, -12}, {-12, -24}, {-24, -36}, {-36, -48}, {-48, -60}, {-60, -72}, {-72, -84},
      {-84, -100}}},
    // Fewer rows than parts.
    {4, 9, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 4}}},
    {8, 9, 1, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 8}}},
    // No band reaches beyond the picture: the late parts are empty at the last row.
    {5, 9, 1, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}},
    // A negative height keeps its plain bands.
    {-200, 2, -100, {{0, -100}, {-100, -200}}},
    {32767, 9, 3641,
     {{0, 3641}, {3641, 7282}, {7282, 10923}, {10923, 14564}, {14564, 18205}, {18205, 21846},
      {21846, 25487}, {25487, 29128}, {29128, 32767}}},
    {-32768, 2, -16384, {{0, -16384}, {-16384, -32768}}},
    // No part, no band.
    {200, 0, 0, {}},
    {200, -1, 0, {}},
};

TEST(BandPlan, MatchesTheTableOfPlans) {
  for (const PlanCase& plan : kPlans) {
    SCOPED_TRACE(testing::Message() << plan.height << " rows in " << plan.partCount << " parts");
    EXPECT_EQ(bandHeight(plan.height, plan.partCount), plan.bandHeight);
    Rows rows;
    int expectedPart = 1;
    for (const Band& band : bandPlan(plan.height, plan.partCount)) {
      EXPECT_EQ(band.partNumber, expectedPart++);
      rows.emplace_back(band.startRow, band.endRow);
    }
    EXPECT_EQ(rows, plan.bands);
  }
}

}  // namespace
}  // namespace bandjobs
