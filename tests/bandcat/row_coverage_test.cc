/*
 * Feeds lists of written row ranges to RowCoverage in the order given and compares the gaps it
 * reports for a picture height. The bands may come unsorted, overlap or be empty.
 */
#include "bandcat/row_coverage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <vector>

namespace bandcat {

// Stands outside the unnamed namespace, beside RowGap, because GoogleTest finds it through the
// namespace of its argument.
void PrintTo(const RowGap& gap, std::ostream* out) {
  *out << gap.first << ".." << gap.last << " after " << gap.after.value_or("-");
}

namespace {

// `end` is one past the last row, whereas RowGap's `last` is included: {40, 60} and {80, 120}
// leave the gap 60 to 79.
struct Written {
  int first;
  int end;
  const char* band;
};

struct CoverageCase {
  const char* what;
  int height;
  std::vector<Written> written;
  std::vector<RowGap> gaps;
};

class Coverage : public testing::TestWithParam<CoverageCase> {};

TEST_P(Coverage, FindsTheRowsThatNoBandWrote) {
  RowCoverage coverage;
  for (const Written& rows : GetParam().written) coverage.add(rows.first, rows.end, rows.band);
  EXPECT_EQ(coverage.gaps(GetParam().height), GetParam().gaps);
}

// A gap names the band that ended where it starts; if two end there, the one added later, so s2 is
// named at row 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Coverage,
    testing::Values(
        CoverageCase{"complete", 100, {{0, 60, "s1"}, {60, 100, "s2"}}, {}},
        CoverageCase{"complete in any order", 100, {{60, 100, "s2"}, {0, 60, "s1"}}, {}},
        CoverageCase{"short second band", 120, {{0, 40, "s1"}, {40, 60, "s2"}, {80, 120, "s3"}},
                     {{60, 79, "s2"}}},
        CoverageCase{"missing top and bottom", 10, {{3, 7, "s1"}},
                     {{0, 2, std::nullopt}, {7, 9, "s1"}}},
        CoverageCase{"overlap hides nothing", 10, {{0, 8, "s1"}, {2, 5, "s2"}}, {{8, 9, "s1"}}},
        CoverageCase{"later band ending at the gap", 10, {{0, 5, "s1"}, {3, 5, "s2"}},
                     {{5, 9, "s2"}}},
        CoverageCase{"no band wrote a row", 4, {{2, 2, "empty"}}, {{0, 3, std::nullopt}}}),
    [](const testing::TestParamInfo<CoverageCase>& info) {
      // GoogleTest takes no blanks in test names: "short second band" becomes "shortsecondband".
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
      }
      return name;
    });

}  // namespace
}  // namespace bandcat
