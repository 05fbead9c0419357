/*
 * Checks the conversion between UTF-16 and code page 437 bytes in both directions, and that it
 * agrees with the glyphs of the screen. The last test applies it to an environment variable that
 * it sets itself.
 */
#include "common/dos_text_windows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "bandjobs/cp437.h"
#include "bandjobs/invocation.h"

namespace bandjobs {
namespace {

using bandfarm::dosText;
using bandfarm::wideText;

TEST(DosText, TurnsUtf16IntoCodePage437) {
  EXPECT_EQ(dosText(L"chess"), "chess");
  EXPECT_EQ(dosText(L"caf\u00E9"), "caf\x82");
  // The literal is split after \x81 because the letter e is a hex digit and would be read as part
  // of the escape.
  EXPECT_EQ(dosText(L"gl\u00FCe\\\u2591"), "gl\x81" "e\\\xB0");
  EXPECT_EQ(dosText(L"\u20AC"), "?") << "a character that code page 437 lacks";
  EXPECT_EQ(dosText(L""), "");
}

// Every code above ASCII stands for the character that the screen draws for it.
TEST(DosText, GivesEachHighCodeItsGlyph) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::string byte(1, static_cast<char>(code));
    const std::wstring wide = wideText(byte);
    // Has to stop the test on failure, since wide[0] is read next.
    ASSERT_EQ(wide.size(), 1u) << code;
    EXPECT_EQ(static_cast<char32_t>(wide[0]), cp437CodePoint(static_cast<unsigned char>(code))) << code;
    EXPECT_EQ(dosText(wide), byte) << code;
  }
}

TEST(DosText, ReadsEnvironmentVariablesAsCodePage437) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"BANDJOBS_TEST_GLUE", L"n:\\gl\u00FCe"));
  EXPECT_EQ(environmentValue("BANDJOBS_TEST_GLUE"), "n:\\gl\x81" "e");
  ASSERT_TRUE(SetEnvironmentVariableW(L"BANDJOBS_TEST_GLUE", L""));
  EXPECT_EQ(environmentValue("BANDJOBS_TEST_GLUE"), "");
  // A null value deletes the variable; a missing one reads as empty text.
  ASSERT_TRUE(SetEnvironmentVariableW(L"BANDJOBS_TEST_GLUE", nullptr));
  EXPECT_EQ(environmentValue("BANDJOBS_TEST_GLUE"), "");
}

}  // namespace
}  // namespace bandjobs
