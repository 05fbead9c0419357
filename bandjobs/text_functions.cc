#include "bandjobs/text_functions.h"

namespace bandjobs {

namespace {
constexpr char kBlank = ' ';
}

std::string TrimSpaces(std::string text) {
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  text.erase(text.find_last_not_of(kBlank) + 1);
  text.erase(0, first);
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The decimal digits with a "-" below 0 and no blank: what the sign-position conversion leaves
// once its leading blank is trimmed.
std::string IntText(int16_t value) { return std::to_string(value); }

}  // namespace bandjobs
