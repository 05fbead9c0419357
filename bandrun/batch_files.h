// A part or glue batch file read whole into the steps that bandrun carries out, in the order
// that bandjobs writes them. A file with any other line is refused before anything runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bandrun/batch_lines.h"
#include "bandrun/failure.h"

namespace bandrun {

struct PartSteps {
  std::vector<std::string> render;  // the render line split at blanks
  Renderer renderer = Renderer::none;
  std::string flagName;                      // as the line names it: TGA1DONE.FLG
  std::string flagText;                      // what the line writes into it, before its line end
  std::optional<std::string> glueDirectory;  // the CD line's directory (last part only)
  std::optional<std::string> glueFile;       // the call line's batch file (last part only)
};

struct GlueSteps {
  std::string waitMessage;             // the echo before the wait lines
  std::vector<std::string> flagNames;  // as the wait lines name them: tga1done.flg
  std::vector<std::string> bandcatArguments;
  std::optional<std::vector<std::string>> hookArguments;
  std::vector<std::string> removePatterns;  // the del lines' patterns: tga?done.flg
};

// `fileName` names the file in messages; `text` is its content.
Result<PartSteps> readPartFile(const std::string& fileName, std::string_view text);
Result<GlueSteps> readGlueFile(const std::string& fileName, std::string_view text);

// The part number that a flag file's name holds (TGA3DONE.FLG: 3), or 0 for another name.
int partOfFlag(std::string_view flagName);

}  // namespace bandrun
