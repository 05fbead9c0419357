#include "bandjobs/number_conversion.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <variant>

namespace bandjobs {
namespace {

constexpr char kBlank = ' ';
constexpr int64_t kShortMin = std::numeric_limits<int16_t>::min();
constexpr int64_t kShortMax = std::numeric_limits<int16_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int32_t>::max();
constexpr uint64_t kShortPatternMax = 0xFFFF;
constexpr uint64_t kLongPatternMax = 0xFFFFFFFF;
// An & number's unsigned value must stay below this.
constexpr uint64_t kLongTypeLimit = 0x80000000;
// Digits are accumulated up to here and no further: every larger number is out of every range.
constexpr uint64_t kBeyondLongPattern = kLongPatternMax + 1;
// Decimal digits after this many significant ones do not change the value, only its size.
constexpr size_t kSignificantDigits = 18;
// Beyond any double's exponent, however many digits the significand has.
constexpr int kExponentLimit = 100000;

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  char peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }
  void advance() { ++position_; }
  bool atEnd() const { return position_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && peek() == kBlank) advance();
  }
  // Consumes c when it is next; case-blind for letters.
  bool accept(char upper) {
    const char c = peek();
    if (atEnd() || (c != upper && c != upper - 'A' + 'a')) return false;
    advance();
    return true;
  }
  // Consumes a "+" or "-" when it is next; true for "-".
  bool acceptSign() {
    if (peek() == '-' || peek() == '+') {
      const bool negative = peek() == '-';
      advance();
      return negative;
    }
    return false;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool isTypeCharacter(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

std::optional<int> digitValue(char c, int radix) {
  int value = -1;
  if (isDigit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (value < 0 || value >= radix) return std::nullopt;
  return value;
}

uint64_t appendDigit(uint64_t accumulated, int radix, int digit) {
  return std::min(accumulated * radix + digit, kBeyondLongPattern);
}

struct DecimalNumber {
  bool negative = false;
  bool hasPoint = false;
  bool hasExponent = false;
  std::string significand;  // the significant digits kept, without leading zeros
  int scale = 0;            // the power of ten of the significand's last digit, before exponent
  uint64_t integer = 0;     // all the digits read as an integer, saturating
  int exponent = 0;

  void addDigit(char c) {
    integer = appendDigit(integer, 10, c - '0');
    if (significand.empty() && c == '0') {
      if (hasPoint) --scale;
      return;
    }
    if (significand.size() < kSignificantDigits) {
      significand.push_back(c);
      if (hasPoint) --scale;
    } else if (!hasPoint) {
      ++scale;
    }
  }
  bool isInteger() const { return !hasPoint && !hasExponent; }
  int64_t signedInteger() const {
    return negative ? -static_cast<int64_t>(integer) : static_cast<int64_t>(integer);
  }
};

struct BasedNumber {
  bool negative = false;
  uint64_t magnitude = 0;  // saturating above 32 bits
};

struct ParsedLine {
  std::variant<DecimalNumber, BasedNumber> number;
  char typeCharacter = '\0';
  bool textAfterNumber = false;
};

int readExponent(LineReader& reader) {
  reader.skipBlanks();
  const bool negative = reader.acceptSign();
  int exponent = 0;
  for (reader.skipBlanks(); isDigit(reader.peek()); reader.skipBlanks()) {
    exponent = std::min(exponent * 10 + (reader.peek() - '0'), kExponentLimit);
    reader.advance();
  }
  return negative ? -exponent : exponent;
}

// Sign, digits with at most one point, exponent; blanks anywhere inside are skipped.
DecimalNumber readDecimal(LineReader& reader) {
  DecimalNumber number;
  number.negative = reader.acceptSign();
  for (reader.skipBlanks();; reader.skipBlanks()) {
    const char c = reader.peek();
    if (isDigit(c)) {
      number.addDigit(c);
    } else if (c == '.' && !number.hasPoint) {
      number.hasPoint = true;
    } else {
      break;
    }
    reader.advance();
  }
  if (isExponentLetter(reader.peek())) {
    reader.advance();
    number.hasExponent = true;
    number.exponent = readExponent(reader);
  }
  reader.skipBlanks();
  return number;
}

// "&H" hexadecimal, "&O" or "&" octal, a sign right after the prefix; no blank inside.
BasedNumber readBased(LineReader& reader) {
  reader.advance();  // the "&"
  const int radix = reader.accept('H') ? 16 : 8;
  if (radix == 8) reader.accept('O');
  BasedNumber number;
  number.negative = reader.acceptSign();
  while (const auto digit = digitValue(reader.peek(), radix)) {
    number.magnitude = appendDigit(number.magnitude, radix, *digit);
    reader.advance();
  }
  return number;
}

ParsedLine parseLine(std::string_view line) {
  LineReader reader(line);
  reader.skipBlanks();
  ParsedLine parsed;
  if (reader.peek() == '&') {
    parsed.number = readBased(reader);
  } else {
    parsed.number = readDecimal(reader);
  }
  if (isTypeCharacter(reader.peek())) {
    parsed.typeCharacter = reader.peek();
    reader.advance();
  }
  reader.skipBlanks();
  parsed.textAfterNumber = !reader.atEnd();
  return parsed;
}

std::optional<int16_t> inShortRange(int64_t value) {
  if (value < kShortMin || value > kShortMax) return std::nullopt;
  return static_cast<int16_t>(value);
}

// The nearest double of the kept digits; infinite beyond double precision's range.
double nearestDouble(const DecimalNumber& number) {
  if (number.significand.empty()) return 0.0;
  const std::string text =
      number.significand + "e" + std::to_string(number.scale + number.exponent);
  const double magnitude = std::strtod(text.c_str(), nullptr);
  return number.negative ? -magnitude : magnitude;
}

double roundHalfToEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

std::optional<int16_t> decimalValue(const DecimalNumber& number) {
  if (number.isInteger()) return inShortRange(number.signedInteger());
  const double rounded = roundHalfToEven(nearestDouble(number));
  if (!std::isfinite(rounded) || rounded < kShortMin || rounded > kShortMax) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

// Up to &HFFFF a 16-bit pattern, above that a 32-bit one.
std::optional<int16_t> basedValue(const BasedNumber& number) {
  if (number.magnitude > kLongPatternMax) return std::nullopt;
  const int64_t pattern = number.magnitude <= kShortPatternMax
                              ? static_cast<int16_t>(number.magnitude)
                              : static_cast<int32_t>(static_cast<uint32_t>(number.magnitude));
  return inShortRange(number.negative ? -pattern : pattern);
}

// "%": a number that is taken exactly as a 16-bit integer.
bool fitsShortType(const ParsedLine& parsed) {
  if (const auto* based = std::get_if<BasedNumber>(&parsed.number)) {
    return based->magnitude <= kShortPatternMax;
  }
  const auto& decimal = std::get<DecimalNumber>(parsed.number);
  return decimal.isInteger() && inShortRange(decimal.signedInteger()).has_value();
}

// "&": an integer of 32 bits.
bool fitsLongType(const ParsedLine& parsed) {
  if (const auto* based = std::get_if<BasedNumber>(&parsed.number)) {
    return based->magnitude < kLongTypeLimit;
  }
  const auto& decimal = std::get<DecimalNumber>(parsed.number);
  const int64_t value = decimal.signedInteger();
  return decimal.isInteger() && value >= kLongMin && value <= kLongMax;
}

std::optional<int16_t> numberValue(const ParsedLine& parsed) {
  if (const auto* based = std::get_if<BasedNumber>(&parsed.number)) {
    // With "&" a based number is its unsigned value, not a bit pattern.
    if (parsed.typeCharacter == '&') {
      const auto magnitude = static_cast<int64_t>(based->magnitude);
      return inShortRange(based->negative ? -magnitude : magnitude);
    }
    return basedValue(*based);
  }
  return decimalValue(std::get<DecimalNumber>(parsed.number));
}

Conversion refused(Refusal refusal) { return {refusal, 0}; }

}  // namespace

Conversion convertEntryLine(std::string_view line) {
  const ParsedLine parsed = parseLine(line);
  // A wrong type character or a value out of range is reported before any text after it.
  if (parsed.typeCharacter == '%' && !fitsShortType(parsed)) {
    return refused(Refusal::TypeMismatch);
  }
  if (parsed.typeCharacter == '&' && !fitsLongType(parsed)) {
    return refused(Refusal::TypeMismatch);
  }
  const auto value = numberValue(parsed);
  if (!value) return refused(Refusal::Overflow);
  if (parsed.textAfterNumber) return refused(Refusal::RedoFromStart);
  return {Refusal::None, *value};
}

}  // namespace bandjobs
