// The render line as the program that bandrun starts: the DOS renderer's line through
// bandrender, a line that already starts with bandrender as it stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bandrun/batch_files.h"

namespace bandrun {

// The Linux name of the renderer that the DOS render line names.
inline constexpr char kRendererProgram[] = "povray";
inline constexpr char kBandrenderProgram[] = "bandrender";

// `bandrender` is the bandrender that comes with bandrun (a path, or the name for the PATH).
std::vector<std::string> renderArguments(const PartSteps& steps, const std::string& bandrender);

// The name that the render line's switch -X or +X (any case) gives: the scene for 'i', the
// band image for 'o'; nothing without one.
std::optional<std::string> renderSwitch(const PartSteps& steps, char letter);

// The program as messages name it: "bandrender povray", "bandrender".
std::string renderProgramName(const PartSteps& steps);

}  // namespace bandrun
