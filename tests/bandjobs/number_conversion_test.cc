#include "bandjobs/number_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace bandjobs {
namespace {

struct ConversionCase {
  std::string line;
  Conversion expected;
};

Conversion value(int16_t v) { return {Refusal::None, v}; }
const Conversion kRedo{Refusal::RedoFromStart, 0};
const Conversion kOverflow{Refusal::Overflow, 0};
const Conversion kMismatch{Refusal::TypeMismatch, 0};

std::string describe(const Conversion& c) {
  switch (c.refusal) {
    case Refusal::None: return std::to_string(c.value);
    case Refusal::RedoFromStart: return "Redo from start";
    case Refusal::Overflow: return "Overflow";
    case Refusal::TypeMismatch: return "Type mismatch";
  }
  return "?";
}

const ConversionCase kCases[] = {
    // Empty and blank lines choose the default.
    {"", value(0)},
    {"     ", value(0)},
    // Decimal integers, blanks before, inside and after.
    {"-5", value(-5)},
    {"+7", value(7)},
    {"  42  ", value(42)},
    {"3 2 0", value(320)},
    {"- 5", value(-5)},
    {"007", value(7)},
    {"-0", value(0)},
    {"32767", value(32767)},
    {"-32768", value(-32768)},
    {"0000000000000000000000001", value(1)},
    // A form without digits is the number 0.
    {"-", value(0)},
    {".", value(0)},
    {"E5", value(0)},
    {"1e", value(1)},
    {"1e+", value(1)},
    // Point and exponents, rounded halves to the even neighbour.
    {"3.6", value(4)},
    {"2.5", value(2)},
    {"3.5", value(4)},
    {"-2.5", value(-2)},
    {"0.5", value(0)},
    {".5", value(0)},
    {"1.5", value(2)},
    {"5.", value(5)},
    {"1e3", value(1000)},
    {"15E-1", value(2)},
    {"1D2", value(100)},
    {"1 E 2", value(100)},
    {"1 . 5 e - 1", value(0)},
    {"-32768.5", value(-32768)},
    {"-32767.5", value(-32768)},
    {"0E400", value(0)},
    {"1E-400", value(0)},
    {"123456789E-5", value(1235)},
    // The nearest double comes first: 0.5 + 1e-17 is the double 0.5, which rounds to 0.
    {"0.50000000000000001", value(0)},
    // Digits after the 18th significant one are dropped, not rounded in.
    {"2.5000000000000000001", value(2)},
    {"0000.5000000000000000001", value(0)},
    // 32767.4999999999999 is nearest to the double 32767.5, which rounds up out of range.
    {"32767.4999999999999", kOverflow},
    {"32767.49999999", value(32767)},
    // Out of range.
    {"32768", kOverflow},
    {"-32769", kOverflow},
    {"99999", kOverflow},
    {"32767.5", kOverflow},
    {"1E10", kOverflow},
    {"1E400", kOverflow},
    {"1E99999999999", kOverflow},
    {"123456789012345678901234567890", kOverflow},
    // Hexadecimal and octal.
    {"&H7FFF", value(32767)},
    {"&HFFFF", value(-1)},
    {"&H8000", value(-32768)},
    {"&h1f", value(31)},
    {"&O17", value(15)},
    {"&o17", value(15)},
    {"&17", value(15)},
    {"&HFFFFFFFF", value(-1)},
    {"&HFFFF8000", value(-32768)},
    {"&HFFFF7FFF", kOverflow},
    {"&H10000", kOverflow},
    {"&H100000000", kOverflow},
    {"&H00000000000000FF", value(255)},
    {"&H", value(0)},
    {"&", value(0)},
    {"  &H10  ", value(16)},
    {"&H-10", value(-16)},
    {"&H-8000", kOverflow},
    {"&8", kRedo},
    {"&O8", kRedo},
    {"&H 10", kRedo},
    {"&H1G", kRedo},
    // Type characters.
    {"12%", value(12)},
    {"12 %", value(12)},
    {"5!", value(5)},
    {"2.5#", value(2)},
    {"12&", value(12)},
    {"-32768%", value(-32768)},
    {"&HFFFF%", value(-1)},
    {"&H7FFF&", value(32767)},
    {"&HFFFF!", value(-1)},
    {"1.5%", kMismatch},
    {"1e2%", kMismatch},
    {"40000%", kMismatch},
    {"1.5&", kMismatch},
    {"2147483648&", kMismatch},
    {"&H10000%", kMismatch},
    {"&H80000000&", kMismatch},
    {"&HFFFF&", kOverflow},
    {"40000&", kOverflow},
    {"-2147483648&", kOverflow},
    {"1E400!", kOverflow},
    {"&H10 %", kRedo},
    {"12%%", kRedo},
    {"12&H5", kRedo},
    // Text after the number.
    {"abc", kRedo},
    {"12abc", kRedo},
    {"320,200", kRedo},
    {"5-", kRedo},
    {"1.2.3", kRedo},
    {"+-5", kRedo},
    // Range and type are reported before the text that follows.
    {"99999x", kOverflow},
    {"1.5%x", kMismatch},
    {"&H10000 zz", kOverflow},
};

TEST(NumberConversion, ConvertsOrRefusesEachLine) {
  for (const auto& c : kCases) {
    EXPECT_EQ(describe(convertEntryLine(c.line)), describe(c.expected))
        << "line \"" << c.line << "\"";
  }
}

TEST(NumberConversion, LongestLineOfDigitsIsOutOfRange) {
  EXPECT_EQ(convertEntryLine(std::string(255, '9')), kOverflow);
  EXPECT_EQ(convertEntryLine("&H" + std::string(253, 'F')), kOverflow);
  EXPECT_EQ(convertEntryLine("." + std::string(254, '9')), value(1));
}

}  // namespace
}  // namespace bandjobs
