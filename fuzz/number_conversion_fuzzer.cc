// Any accepted entry line converts to a value or a refusal, never a crash; blanks around the
// line change nothing; a plain decimal integer converts to itself or overflows.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bandjobs/line_editor.h"
#include "bandjobs/number_conversion.h"

namespace {

using bandjobs::Conversion;
using bandjobs::Refusal;

void require(bool condition) {
  if (!condition) std::abort();
}

bool isPlainInteger(std::string_view line) {
  const size_t digitsFrom = !line.empty() && (line[0] == '-' || line[0] == '+') ? 1 : 0;
  if (digitsFrom == line.size()) return false;
  for (size_t i = digitsFrom; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

void checkPlainInteger(std::string_view line, const Conversion& got) {
  if (!isPlainInteger(line)) return;
  const std::string_view digits = line[0] == '+' ? line.substr(1) : line;
  int64_t expected = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), expected);
  require(end == digits.data() + digits.size());
  if (error != std::errc{} || expected < INT16_MIN || expected > INT16_MAX) {
    require(got == Conversion{Refusal::Overflow, 0});
  } else {
    require(got == Conversion{Refusal::None, static_cast<int16_t>(expected)});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The line editor hands over at most this many characters.
  if (size > bandjobs::kEntryLineMaxLength) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const Conversion got = bandjobs::convertEntryLine(line);
  if (got.refusal != Refusal::None) require(got.value == 0);
  checkPlainInteger(line, got);
  if (size < bandjobs::kEntryLineMaxLength) {
    require(bandjobs::convertEntryLine(" " + std::string(line)) == got);
    require(bandjobs::convertEntryLine(std::string(line) + " ") == got);
  }
  return 0;
}
