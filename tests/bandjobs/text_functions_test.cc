/*
 * Checks the small text helpers against inputs at the edge of what they may change.
 */
#include "bandjobs/text_functions.h"

#include <gtest/gtest.h>

#include <string>

namespace bandjobs {
namespace {

TEST(TextFunctions, TrimSpacesRemovesOnlyOuterBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"  chess  ", "chess"},
      {"a  b", "a  b"},
      {" a b ", "a b"},
      {"", ""},
      {"    ", ""},
      {"\tchess\t", "\tchess\t"},  // only the space is a blank
      {" \r ", "\r"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimSpaces(text), trimmed) << '"' << text << '"';
}

TEST(TextFunctions, LowerAsciiLowersOnlyAToZ) {
  EXPECT_EQ(LowerAscii("Chess.POV +D1"), "chess.pov +d1");
  // `@` and `[` are the ASCII neighbours of A and Z, so a range one too wide would show; the last
  // two bytes lie above 0x7F and must stay as they are.
  EXPECT_EQ(LowerAscii("@[`{ \xC4\x8E"), "@[`{ \xC4\x8E");
  // The length is given because a string built from the plain literal would end at the zero byte.
  EXPECT_EQ(LowerAscii(std::string("A\0Z", 3)), std::string("a\0z", 3));
  EXPECT_EQ(LowerAscii(""), "");
}

TEST(TextFunctions, IntTextHasNoBlank) {
  const std::pair<int16_t, const char*> cases[] = {
      {320, "320"}, {0, "0"}, {-5, "-5"}, {-32768, "-32768"}, {32767, "32767"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(IntText(value), text);
}

}  // namespace
}  // namespace bandjobs
