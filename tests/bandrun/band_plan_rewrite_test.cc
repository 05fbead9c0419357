#include "bandrun/band_plan_rewrite.h"

#include <gtest/gtest.h>

namespace bandrun {
namespace {

struct RewriteCase {
  const char* name;
  std::string text;
  std::optional<Rows> rows;  // what the render line names
  std::string moved;         // the text with rows 7-19
};

class BandPlanRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(BandPlanRewrite, ReadsTheRowsAndMovesOnlyTheirDigits) {
  const RewriteCase& given = GetParam();
  EXPECT_EQ(bandRows(given.text), given.rows);
  if (given.rows) EXPECT_EQ(withBandRows(given.text, {7, 19}), given.moved);
}

const std::string kRem = "rem part2.bat\r\n";
const std::string kFlag = "echo Done. > TGA2DONE.FLG\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, BandPlanRewrite,
    ::testing::Values(
        RewriteCase{
            "AsBandjobsWritesIt",
            kRem + "POVRAY -p -a -v +d -w64 -h48 -ichess.pov -opart2.tga -s16 -e32\r\n" + kFlag,
            Rows{16, 32},
            kRem + "POVRAY -p -a -v +d -w64 -h48 -ichess.pov -opart2.tga -s7 -e19\r\n" + kFlag},
        // The renderer reads the switches in either case, anywhere, the last one counting.
        RewriteCase{"EditedByHand", "bandrender povray -E48 +a0.3 -s0 -w9 -h48 -e40 -S2\n",
                    Rows{2, 40}, "bandrender povray -E19 +a0.3 -s7 -w9 -h48 -e19 -S7\n"},
        // Only the render line's switches: a remark, a flag line and "+s" are none.
        RewriteCase{"OtherLines", "rem -s1 -e2\r\npovray -s3 +s4 -e5\r\necho -s6 > A.FLG\r\n",
                    Rows{3, 5}, "rem -s1 -e2\r\npovray -s7 +s4 -e19\r\necho -s6 > A.FLG\r\n"},
        RewriteCase{"NoNumber", "povray -s-3 -e5\r\n", std::nullopt, ""},
        RewriteCase{"NoRenderLine", kRem + kFlag, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bandrun
