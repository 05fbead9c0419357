/*
 * Reads a render line argument by argument into a Reading, stopping at the first refusal, and then
 * turns the finished RenderLine into rows and an argument vector for the renderer. Since switches
 * may come in any order, checks that need two values, such as rows against height, wait until the
 * whole line has been read. Switches meant for the renderer pile up in `renderer` in the order
 * given, and rendererArguments appends its own behind them. rowsToRender works out the range to
 * hand it, which may be wider than the band.
 */
#include "bandrender/render_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace bandrender {
namespace {

constexpr char kDisplayOff[] = "-D";
constexpr char kTgaOutput[] = "+FT";
constexpr int kLargestTgaSide = 65535;  // a 16-bit header field
constexpr std::string_view kAntialiasOption = "antialias=";
constexpr std::string_view kBlockSizeOption = "render_block_size=";
constexpr std::string_view kVerboseOption = "verbose=";
constexpr std::string_view kDisplayOption = "display=";
constexpr char kVerboseOn[] = "+V";
// Compared after lowering, so entries here must be lower case; any other value, an empty one
// included, counts as false.
constexpr std::array<std::string_view, 4> kTrueValues = {"on", "true", "yes", "1"};

char lowered(char character) {
  return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a')
                                                : character;
}

std::string loweredText(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), lowered);
  return result;
}

// Only `text` is lowered, so an upper-case letter in `prefix` could never match.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && loweredText(text.substr(0, prefix.size())) == prefix;
}

// The number must fill the text: "12" and "-5" pass, while "12x" stops early and "+5", " 5" or a
// value too large for int fails.
std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Zero, negatives and anything above 65535 are refused here, so later arithmetic on width and
// height stays within that range.
std::optional<int> pictureSide(std::string_view text) {
  const std::optional<int> value = wholeNumber(text);
  if (!value || *value < 1 || *value > kLargestTgaSide) return std::nullopt;
  return value;
}

bool isSwitchMark(char character) { return character == '+' || character == '-'; }

// "+A", "+A0.3" switch antialiasing on, "-A", "-A0.3" off; "+AM2", "+AJ" and the like are other
// antialiasing settings that leave it as it is.
bool isTrueValue(std::string_view value) {
  return std::find(kTrueValues.begin(), kTrueValues.end(), loweredText(value)) != kTrueValues.end();
}

// Nothing means the argument leaves antialiasing alone, which differs from false, an explicit
// switch-off.
std::optional<bool> antialiasSwitch(std::string_view argument) {
  if (argument.size() >= 2 && isSwitchMark(argument[0]) && lowered(argument[1]) == 'a') {
    const std::string_view rest = argument.substr(2);
    const bool threshold =
        rest.find_first_not_of("0123456789.") == std::string_view::npos;
    if (threshold) return argument[0] == '+';
    return std::nullopt;
  }
  if (startsWithIgnoringCase(argument, kAntialiasOption)) {
    return isTrueValue(argument.substr(kAntialiasOption.size()));
  }
  return std::nullopt;
}

// "+V" switches the renderer's verbose messages on, "-V" off; so does "Verbose=<bool>".
std::optional<bool> verboseSwitch(std::string_view argument) {
  if (argument.size() == 2 && isSwitchMark(argument[0]) && lowered(argument[1]) == 'v') {
    return argument[0] == '+';
  }
  if (startsWithIgnoringCase(argument, kVerboseOption)) {
    return isTrueValue(argument.substr(kVerboseOption.size()));
  }
  return std::nullopt;
}

// "+D" (with or without the display's type and palette letters) switches the preview on, "-D"
// off; so does "Display=<bool>".
std::optional<bool> displaySwitch(std::string_view argument) {
  if (argument.size() >= 2 && isSwitchMark(argument[0]) && lowered(argument[1]) == 'd') {
    return argument[0] == '+';
  }
  if (startsWithIgnoringCase(argument, kDisplayOption)) {
    return isTrueValue(argument.substr(kDisplayOption.size()));
  }
  return std::nullopt;
}

// The value of "+BS<n>", "-BS<n>" or "Render_Block_Size=<n>", when the argument is one.
std::optional<std::string_view> blockSizeValue(std::string_view argument) {
  if (argument.size() >= 3 && isSwitchMark(argument[0]) && lowered(argument[1]) == 'b' &&
      lowered(argument[2]) == 's') {
    return argument.substr(3);
  }
  if (startsWithIgnoringCase(argument, kBlockSizeOption)) {
    return argument.substr(kBlockSizeOption.size());
  }
  return std::nullopt;
}

// What the reading has found so far; the render line's own switches may stand anywhere.
struct Reading {
  RenderLine line;
  // Kept apart from `line` and optional, so that a switch never given differs from a zero; a
  // repeated switch overwrites the earlier value.
  std::optional<int> start, end, width, height;
  bool outputSeen = false;
};

// The render line's own switches: "-" and one of these letters, in either case.
std::optional<LineRefusal> readOwnSwitch(char letter, const std::string& argument,
                                         const HostNameOf& hostNameOf, Reading& reading) {
  const std::string value = argument.substr(2);
  switch (letter) {
    case 'w':
    case 'h': {
      const std::optional<int> side = pictureSide(value);
      if (!side) {
        return LineRefusal{letter == 'w' ? LineFault::widthNotNumber : LineFault::heightNotNumber,
                           argument};
      }
      (letter == 'w' ? reading.width : reading.height) = side;
      // The text is passed on as written, so "-w0640" becomes "+W0640" while 640 is kept for the
      // checks.
      reading.line.renderer.push_back((letter == 'w' ? "+W" : "+H") + value);
      return std::nullopt;
    }
    case 'i': {
      const std::optional<std::string> scene = hostNameOf(value);
      if (!scene) return LineRefusal{LineFault::noDriveForScene, argument};
      reading.line.renderer.push_back(fileSwitch("+I", *scene));
      return std::nullopt;
    }
    case 'o': {
      if (value.empty()) return LineRefusal{LineFault::noOutput, argument};
      const std::optional<std::string> band = hostNameOf(value);
      if (!band) return LineRefusal{LineFault::noDriveForBand, argument};
      reading.line.bandName = value;
      reading.line.bandPath = *band;
      reading.outputSeen = true;
      return std::nullopt;
    }
    case 's':
    case 'e': {
      // Any int is taken for now, a negative one too; missingOrInconsistent judges the range once
      // the height is known.
      const std::optional<int> row = wholeNumber(value);
      if (!row) {
        return LineRefusal{letter == 's' ? LineFault::startNotNumber : LineFault::endNotNumber,
                           argument};
      }
      (letter == 's' ? reading.start : reading.end) = row;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Has to match the cases of readOwnSwitch: a letter listed here without a case there would be
// dropped without a word.
constexpr std::string_view kOwnLetters = "whioes";

std::optional<LineRefusal> readArgument(const std::string& argument, const HostNameOf& hostNameOf,
                                        Reading& reading) {
  // Only the minus form belongs to the render line; "+W640" goes on to the renderer untouched and
  // does not fill `width`.
  if (argument.size() >= 2 && argument[0] == '-' &&
      kOwnLetters.find(lowered(argument[1])) != std::string_view::npos) {
    return readOwnSwitch(lowered(argument[1]), argument, hostNameOf, reading);
  }
  if (const std::optional<bool> antialias = antialiasSwitch(argument)) {
    reading.line.antialiased = *antialias;
  }
  if (const std::optional<bool> verbose = verboseSwitch(argument)) reading.line.verbose = *verbose;
  if (const std::optional<bool> preview = displaySwitch(argument)) reading.line.preview = *preview;
  if (const std::optional<std::string_view> size = blockSizeValue(argument)) {
    const std::optional<int> blockSize = wholeNumber(*size);
    // rowsToRender divides by the block size, so zero must not get through.
    if (!blockSize || *blockSize < 1) return LineRefusal{LineFault::blockSizeNotNumber, argument};
    reading.line.blockSize = *blockSize;
  }
  reading.line.renderer.push_back(argument);  // a switch of the user's, as it stands
  return std::nullopt;
}

// The missing values are ruled out first, because the comparisons below dereference them. Equal
// start and end pass as an empty band. With height 200, rows 0 to 200 pass and 0 to 201 are
// refused.
std::optional<LineRefusal> missingOrInconsistent(const Reading& reading) {
  if (!reading.outputSeen) return LineRefusal{LineFault::noOutput, ""};
  if (!reading.start) return LineRefusal{LineFault::noStart, ""};
  if (!reading.end) return LineRefusal{LineFault::noEnd, ""};
  if (!reading.width) return LineRefusal{LineFault::noWidth, ""};
  if (!reading.height) return LineRefusal{LineFault::noHeight, ""};
  if (*reading.end < *reading.start) return LineRefusal{LineFault::endBelowStart, ""};
  if (*reading.start < 0 || *reading.end > *reading.height) {
    return LineRefusal{LineFault::rowsOutsidePicture, ""};
  }
  return std::nullopt;
}

}  // namespace

std::string fileSwitch(std::string_view letter, const std::string& path) {
  if (path.find(' ') == std::string::npos) return std::string(letter) + path;
  return std::string(letter) + '"' + path + '"';
}

std::variant<RenderLine, LineRefusal> readRenderLine(std::span<const std::string> arguments,
                                                     const HostNameOf& hostNameOf) {
  if (arguments.empty() || arguments.front().empty()) return LineRefusal{LineFault::noRenderer, ""};
  Reading reading;
  // The display is switched off ahead of the user's switches, so that a later "+D" of theirs can
  // still turn it on.
  reading.line.renderer = {arguments.front(), kDisplayOff};
  for (const std::string& argument : arguments.subspan(1)) {
    if (std::optional<LineRefusal> refused = readArgument(argument, hostNameOf, reading)) {
      return *refused;
    }
  }
  if (std::optional<LineRefusal> refused = missingOrInconsistent(reading)) return *refused;
  reading.line.width = *reading.width;
  reading.line.height = *reading.height;
  reading.line.band = {*reading.start, *reading.end};
  return reading.line;
}

RowRange rowsToRender(const RenderLine& line) {
  RowRange rows = line.band;
  if (line.antialiased) {
    const int block = line.blockSize;
    // Integer division rounds down to a block edge: with block 32, a band of 40 to 70 starts at 32
    // and ends at (70 + 31) / 32 * 32 = 96, or at 80 when the picture has only 80 rows.
    rows.first = line.band.first / block * block;
    // Summed as long long because a huge block size plus the end could overflow int; the height
    // then brings the result back into range.
    const long long blockEnd = (static_cast<long long>(line.band.end) + block - 1) / block * block;
    rows.end = static_cast<int>(std::min<long long>(blockEnd, line.height));
  }
  // Row 0 alone becomes rows 0 and 1; a picture one row high has no second row to add and stays as
  // it is.
  if (rows.end == 1 && line.height > 1) rows.end = 2;
  return rows;
}

std::vector<std::string> rendererArguments(const RenderLine& line, RowRange rows,
                                           bool previewPossible) {
  // A copy, so the line itself stays unchanged; the switches added from here on come after the
  // user's and so override them.
  std::vector<std::string> arguments = line.renderer;
  // The progress records come only with the verbose messages; bandrender hides them again
  // unless the user's own switches asked for them.
  arguments.emplace_back(kVerboseOn);
  // A preview that cannot open its window is drawn as text on the standard output, which
  // carries the picture.
  if (!previewPossible) arguments.emplace_back(kDisplayOff);
  arguments.emplace_back(kTgaOutput);
  // POV-Ray counts rows from 1, both ends included.
  arguments.push_back("+SR" + std::to_string(rows.first + 1));
  // No 1 is added here: an end left out when counting from 0 is the same number as an end included
  // when counting from 1, so rows 0 to 2 give +SR1 and +ER2.
  arguments.push_back("+ER" + std::to_string(rows.end));
  arguments.push_back("+BS" + std::to_string(line.blockSize));
  return arguments;
}

}  // namespace bandrender
