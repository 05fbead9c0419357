#include "bandjobs/dimension_dialog.h"

#include <string>

#include "bandjobs/numeric_entry.h"
#include "bandjobs/text_functions.h"

namespace bandjobs {
namespace {

constexpr int16_t kWidthRow = 6;
constexpr int16_t kHeightRow = 7;
constexpr int16_t kPartsRow = 8;
constexpr int16_t kQuestionColumn = 1;
constexpr int16_t kSizeEntryColumn = 22;
constexpr int16_t kPartsEntryColumn = 31;

constexpr int16_t kDefaultWidth = 320;
constexpr int16_t kDefaultPartCount = 2;
constexpr int16_t kMaxPartCount = 9;
// An entry of 0 chooses the default.
constexpr int16_t kChooseDefault = 0;

struct WidthDefault {
  int16_t width;
  int16_t height;
};
// 800 goes with 680 rows, not 600.
constexpr WidthDefault kWidthTable[] = {{320, 200}, {640, 480}, {800, 680}, {1024, 768}};

// The height that an empty height entry chooses for a width.
int16_t defaultHeightFor(int16_t width) {
  for (const auto& entry : kWidthTable) {
    if (entry.width == width) return entry.height;
  }
  return width;
}

std::string heightQuestion(const std::string& defaultHeightText) {
  return "Number of rows [" + defaultHeightText + "]";
}

int16_t orDefault(int16_t entry, int16_t defaultValue) {
  return entry == kChooseDefault ? defaultValue : entry;
}

// Over the full row, so that nothing of a longer earlier question remains.
void redrawHeightQuestion(Console& console, const std::string& defaultHeightText) {
  console.moveCursor(kHeightRow, kQuestionColumn);
  console.printText(std::string(kScreenColumns, ' '));
  console.moveCursor(kHeightRow, kQuestionColumn);
  console.printLine(heightQuestion(defaultHeightText));
}

}  // namespace

void askDimensions(Console& console, JobSettings& settings) {
  ByteKeySource keys = standardInputKeys();
  askDimensions(console, keys, settings);
}

void askDimensions(Console& console, KeySource& keys, JobSettings& settings) {
  console.moveCursor(kWidthRow, kQuestionColumn);
  console.printLine("Number of cols [" + IntText(kDefaultWidth) + "]");
  console.moveCursor(kHeightRow, kQuestionColumn);
  console.printLine(heightQuestion(IntText(defaultHeightFor(kDefaultWidth))));
  console.moveCursor(kPartsRow, kQuestionColumn);
  console.printLine("How many parts? [" + IntText(kDefaultPartCount) + "] (max=" +
                    IntText(kMaxPartCount) + ") ");

  console.moveCursor(kWidthRow, kSizeEntryColumn);
  settings.width = orDefault(readInteger(console, keys), kDefaultWidth);

  // The brackets show the default height, and an empty entry takes what they show.
  const int16_t defaultHeight = defaultHeightFor(settings.width);
  redrawHeightQuestion(console, IntText(defaultHeight));
  console.moveCursor(kHeightRow, kSizeEntryColumn);
  settings.height = orDefault(readInteger(console, keys), defaultHeight);

  console.moveCursor(kPartsRow, kPartsEntryColumn);
  const int16_t parts = orDefault(readInteger(console, keys), kDefaultPartCount);
  // Negative counts stay: they make a job without parts.
  settings.partCount = parts > kMaxPartCount ? kMaxPartCount : parts;
}

}  // namespace bandjobs
