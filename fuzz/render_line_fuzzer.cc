// bandrender's reading of any render line: it is refused with the argument at fault, or it
// gives the renderer today's switches. Then the program and "-D" lead, every argument but the
// line's own -o, -s and -e stands in its order (the line's -w, -h and -i turned into +W, +H
// and +I, a name with a blank in double quotes), and the rows asked for hold the band: never
// +ER1 for a picture of several rows, and with antialiasing widened to whole blocks or the
// picture's end, never beyond the picture.
//
// Input: the arguments (the renderer first), separated by NUL bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bandrender/render_line.h"

namespace {

using namespace bandrender;

void require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> pieces;
  for (;;) {
    const size_t end = text.find('\0');
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

// Names map to themselves, except on drive Q, which does not exist.
std::optional<std::string> hostName(std::string_view dosName) {
  if (dosName.size() >= 2 && dosName[1] == ':' && (dosName[0] == 'q' || dosName[0] == 'Q')) {
    return std::nullopt;
  }
  return std::string(dosName);
}

char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isOwn(const std::string& argument, std::string_view letters) {
  return argument.size() >= 2 && argument[0] == '-' &&
         letters.find(lowered(argument[1])) != std::string_view::npos;
}

// What each argument must have become in the renderer's arguments, in order.
std::vector<std::string> expectedSwitches(const std::vector<std::string>& arguments) {
  std::vector<std::string> expected;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (isOwn(argument, "ose")) continue;
    if (isOwn(argument, "w")) {
      expected.push_back("+W" + argument.substr(2));
    } else if (isOwn(argument, "h")) {
      expected.push_back("+H" + argument.substr(2));
    } else if (isOwn(argument, "i")) {
      const std::string name = argument.substr(2);
      expected.push_back(name.find(' ') == std::string::npos ? "+I" + name : "+I\"" + name + "\"");
    } else {
      expected.push_back(argument);
    }
  }
  return expected;
}

void checkRows(const RenderLine& line) {
  require(line.width >= 1 && line.width <= 65535 && line.height >= 1 && line.height <= 65535);
  require(line.band.first >= 0 && line.band.first <= line.band.end &&
          line.band.end <= line.height);
  require(line.blockSize >= 1);
  if (line.band.empty()) return;
  const RowRange rows = rowsToRender(line);
  require(rows.first >= 0 && rows.first <= line.band.first);
  require(rows.end >= line.band.end && rows.end <= line.height);
  require(rows.end >= 2 || line.height == 1);
  if (line.antialiased) {
    require(rows.first % line.blockSize == 0);
    require(rows.end % line.blockSize == 0 || rows.end == line.height || rows.end == 2);
  } else {
    require(rows.first == line.band.first);
    require(rows.end == line.band.end || (line.band.end == 1 && rows.end == 2));
  }
  for (const bool previewPossible : {true, false}) {
    const std::vector<std::string> given = rendererArguments(line, rows, previewPossible);
    // The user's switches, then +V, -D when no preview can be drawn, and the band's own.
    const std::size_t own = previewPossible ? 5 : 6;
    require(given.size() == line.renderer.size() + own);
    require(std::equal(line.renderer.begin(), line.renderer.end(), given.begin()));
    require(given[line.renderer.size()] == "+V");
    require(previewPossible || given[line.renderer.size() + 1] == "-D");
    require(given[given.size() - 4] == "+FT");
    require(given[given.size() - 3] == "+SR" + std::to_string(rows.first + 1));
    require(given[given.size() - 2] == "+ER" + std::to_string(rows.end));
    require(given.back() == "+BS" + std::to_string(line.blockSize));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> arguments =
      split(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto read = readRenderLine(arguments, hostName);
  if (const auto* refusal = std::get_if<LineRefusal>(&read)) {
    bool named = refusal->argument.empty();
    for (const std::string& argument : arguments) named = named || argument == refusal->argument;
    require(named);
    return 0;
  }
  const auto& line = std::get<RenderLine>(read);
  require(!arguments.empty() && line.renderer.size() >= 2);
  require(line.renderer[0] == arguments[0] && line.renderer[1] == "-D");
  const std::vector<std::string> expected = expectedSwitches(arguments);
  require(std::vector<std::string>(line.renderer.begin() + 2, line.renderer.end()) == expected);
  checkRows(line);
  return 0;
}
