// The -s/-e rewrite of a part batch file under any bytes: new rows change nothing but digits
// (the rest of the text, line ends included, stays as it was), the file then names the new
// rows, and rows written as bandjobs writes them (no leading zeros) come back as they were.
//
// Input: two bytes, the new first and end row (0-255), then the file's bytes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bandrun/band_plan_rewrite.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

std::string withoutDigits(std::string_view text) {
  std::string kept;
  for (const char character : text) {
    if (std::isdigit(static_cast<unsigned char>(character)) == 0) kept += character;
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bandrun::Rows band{data[0], data[0] + data[1]};
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::optional<bandrun::Rows> rows = bandrun::bandRows(text);
  if (!rows) return 0;
  const std::string moved = bandrun::withBandRows(text, band);
  require(withoutDigits(moved) == withoutDigits(text));
  require(bandrun::bandRows(moved) == band);
  require(bandrun::withBandRows(moved, *rows) == bandrun::withBandRows(text, *rows));
  return 0;
}
