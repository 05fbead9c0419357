/*
 * Compares message texts character by character, so that a changed blank, backspace or line end
 * shows up.
 */
#include "bandcat/messages.h"

#include <gtest/gtest.h>

namespace bandcat {
namespace {

// Texts that no run in the other tests prints whole.
TEST(Messages, ProgressIsRightAlignedInThreeColumnsAtLeast) {
  // Three backspaces step back over three columns, the least width of the number. The minus sign
  // takes one of them, and 1000 runs on to a fourth.
  EXPECT_EQ(messages::progress(7), "\b\b\b  7");
  EXPECT_EQ(messages::progress(120), "\b\b\b120");
  EXPECT_EQ(messages::progress(1000), "\b\b\b1000");
  EXPECT_EQ(messages::progress(-2), "\b\b\b -2");
}

TEST(Messages, AllocationFailureKeepsItsLowerCase) {
  EXPECT_EQ(messages::kCouldNotAllocate, "ERROR - couldn't allocate memory for buffer!\n");
}

TEST(Messages, ResolutionLinesHaveTwoBlanksAroundTheAxis) {
  EXPECT_EQ(messages::resolution(32767, 1),
            "Image  X  resolution = 32767\nImage  Y  resolution = 1\n\n");
}

// The row numbers include both ends, so a gap of one row names it twice.
TEST(Messages, RowsFromNoBandNameTheBandBeforeTheGapWhereThereIsOne) {
  EXPECT_EQ(messages::rowsFromNoBand(60, 79, "s2.tga"),
            "WARNING - rows 60 to 79 came from no band image (after s2.tga)\n");
  EXPECT_EQ(messages::rowsFromNoBand(0, 0, std::nullopt),
            "WARNING - rows 0 to 0 came from no band image\n");
}

}  // namespace
}  // namespace bandcat
