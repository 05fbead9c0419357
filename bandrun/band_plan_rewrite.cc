#include "bandrun/band_plan_rewrite.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "bandrun/batch_lines.h"

namespace bandrun {
namespace {

// A number switch of the render line, where its digits stand in the text.
struct RowSwitch {
  char letter = 0;         // 's' or 'e', lowered
  std::size_t digits = 0;  // offset of its first digit in the text
  std::size_t length = 0;
  int value = 0;
};

bool isBlank(char character) { return character == ' ' || character == '\t'; }

// The -s and -e switches of the line that starts at `start` and ends before `end`, as the
// renderer reads them: "-" and the letter in either case, then a whole number.
std::vector<RowSwitch> rowSwitchesOf(std::string_view text, std::size_t start, std::size_t end) {
  std::vector<RowSwitch> found;
  std::size_t word = start;
  while (word < end) {
    while (word < end && isBlank(text[word])) ++word;
    std::size_t stop = word;
    while (stop < end && !isBlank(text[stop])) ++stop;
    const std::string_view argument = text.substr(word, stop - word);
    if (argument.size() > 2 && argument[0] == '-' &&
        std::isdigit(static_cast<unsigned char>(argument[2])) != 0) {
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(argument[1])));
      int value = 0;
      const auto [last, error] =
          std::from_chars(argument.data() + 2, argument.data() + argument.size(), value);
      if ((letter == 's' || letter == 'e') && error == std::errc{} &&
          last == argument.data() + argument.size()) {
        found.push_back({letter, word + 2, argument.size() - 2, value});
      }
    }
    word = stop;
  }
  return found;
}

// The switches of the render line; none when the text has no render line.
std::vector<RowSwitch> renderLineSwitches(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t lineEnd = end;
    if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    if (readBatchLine(text.substr(start, lineEnd - start)).kind == LineKind::render) {
      return rowSwitchesOf(text, start, lineEnd);
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

std::optional<Rows> bandRows(std::string_view text) {
  std::optional<int> first;
  std::optional<int> end;
  // The last of each counts, as with the renderer.
  for (const RowSwitch& number : renderLineSwitches(text)) {
    (number.letter == 's' ? first : end) = number.value;
  }
  if (!first || !end) return std::nullopt;
  return Rows{*first, *end};
}

std::string withBandRows(std::string_view text, Rows band) {
  std::string result;
  std::size_t copied = 0;
  for (const RowSwitch& number : renderLineSwitches(text)) {
    result.append(text.substr(copied, number.digits - copied));
    result += std::to_string(number.letter == 's' ? band.first : band.end);
    copied = number.digits + number.length;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace bandrun
