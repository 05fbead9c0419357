#pragma once
// The render line of a part batch file, written for the DOS renderer, read and turned into the
// switches of today's POV-Ray. Pure: the host names of files come through `HostNameOf`.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bandrender {

// POV-Ray's block size when no switch names one; passed explicitly so that no ini file can
// change it under the widening.
inline constexpr int kDefaultBlockSize = 32;

// Rows counted from 0, `first` included, `end` not.
struct RowRange {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  int count() const { return end - first; }
};

struct RenderLine {
  std::vector<std::string> renderer;  // the program, the display off, then every switch but
                                      // the output and the rows, translated in place
  std::string bandName;               // as written after -o
  std::string bandPath;               // its host path
  int width = 0;
  int height = 0;
  RowRange band;
  bool antialiased = false;  // as the last antialiasing switch left it
  bool verbose = false;      // as the last verbose switch left it: the user's own +V
  bool preview = false;      // as the user's last display switch left it: their own +D
  int blockSize = kDefaultBlockSize;
};

enum class LineFault {
  noRenderer,
  noOutput,
  noStart,
  startNotNumber,
  noEnd,
  endNotNumber,
  endBelowStart,
  noWidth,
  widthNotNumber,
  noHeight,
  heightNotNumber,
  rowsOutsidePicture,
  blockSizeNotNumber,
  noDriveForScene,  // -i names a DOS drive that does not exist here
  noDriveForBand,   // -o likewise
};

struct LineRefusal {
  LineFault fault;
  std::string argument;  // the argument at fault, when there is one
};

// The host path of a DOS name, with the case that DOS ignores looked up; nothing when it names
// a drive that does not exist.
using HostNameOf = std::function<std::optional<std::string>(std::string_view dosName)>;

// `arguments`: RENDERER [ARGS...], without bandrender's own name.
std::variant<RenderLine, LineRefusal> readRenderLine(std::span<const std::string> arguments,
                                                     const HostNameOf& hostNameOf);

// The rows the renderer is asked for: the band's rows, widened to whole blocks when
// antialiasing compares pixels within a block, and never the single top row (+ER1 would be
// read as a fraction: the whole picture).
RowRange rowsToRender(const RenderLine& line);

// The renderer's argument vector but where its picture goes: the user's switches, then the
// verbose messages on, the preview off when `previewPossible` is false, TGA output, `rows`,
// the block size.
std::vector<std::string> rendererArguments(const RenderLine& line, RowRange rows,
                                           bool previewPossible);

// A switch that names a file: POV-Ray reads each command-line switch again as an option line,
// where a blank ends the value, so a file name with a blank is given in double quotes, which it
// takes off.
std::string fileSwitch(std::string_view letter, const std::string& path);

}  // namespace bandrender
