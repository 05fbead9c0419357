// The conversion of an accepted entry line into a 16-bit signed integer, or the reason why it
// is refused.
#pragma once

#include <cstdint>
#include <string_view>

namespace bandjobs {

enum class Refusal {
  None,
  RedoFromStart,  // not a number, or a number followed by more than blanks
  Overflow,       // outside -32768..32767
  TypeMismatch,   // a type character that does not fit the number
};

struct Conversion {
  Refusal refusal = Refusal::None;
  int16_t value = 0;  // when refusal is None

  bool operator==(const Conversion&) const = default;
};

// Decimal numbers (blanks inside, point, E or D exponent), &H, &O and & numbers, each with an
// optional type character % & ! #. An empty line gives 0.
Conversion convertEntryLine(std::string_view line);

}  // namespace bandjobs
