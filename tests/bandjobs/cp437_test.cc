/*
 * Checks the glyphs that stand for the 256 codes of code page 437, both as code points and as
 * UTF-8 text.
 */
#include "bandjobs/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bandjobs {
namespace {

// Begins with an empty string because the glyph is appended to whatever is there.
std::string glyph(unsigned char code) {
  std::string out;
  appendCp437Glyph(out, code);
  return out;
}

TEST(Cp437, KnownGlyphsInUtf8) {
  EXPECT_EQ(glyph('A'), "A");
  EXPECT_EQ(glyph(' '), " ");
  EXPECT_EQ(glyph(0), " ");
  EXPECT_EQ(glyph(1), "\u263A");
  EXPECT_EQ(glyph(7), "\u2022");
  EXPECT_EQ(glyph(27), "\u2190");
  EXPECT_EQ(glyph(127), "\u2302");
  EXPECT_EQ(glyph(0x80), "\u00C7");
  EXPECT_EQ(glyph(0xB0), "\u2591");
  EXPECT_EQ(glyph(0xC4), "\u2500");
  EXPECT_EQ(glyph(0xE1), "\u00DF");
  EXPECT_EQ(glyph(0xFF), "\u00A0");
}

// No glyph is a control code of the terminal, and each code but 0 has a glyph of its own.
TEST(Cp437, EveryCodeIsAPrintableGlyphOfItsOwn) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t point = cp437CodePoint(static_cast<unsigned char>(code));
    EXPECT_GE(point, U' ') << code;
    // DEL and the C1 controls pass the lower bound above, so they need this check.
    EXPECT_FALSE(point >= 0x7F && point <= 0x9F) << code;
    // Code 0 draws a blank as code 32 does; inserting it would make 32 look like a duplicate.
    if (code != 0) {
      EXPECT_TRUE(seen.insert(point).second) << code;
    }
    for (unsigned char byte : glyph(static_cast<unsigned char>(code))) {
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << code;
    }
  }
}

}  // namespace
}  // namespace bandjobs
