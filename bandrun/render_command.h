// The render line as the program that bandrun starts: the DOS renderer's line through
// bandrender, a line that already starts with bandrender as it stands, the program's name
// mapped like every other DOS name of the job.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bandrun/batch_files.h"
#include "bandrun/host.h"

namespace bandrun {

// The Linux name of the renderer that the DOS render line names.
inline constexpr char kRendererProgram[] = "povray";
inline constexpr char kBandrenderProgram[] = "bandrender";

// The DOS renderer runs through the bandrender that comes with bandrun; a bandrender named
// with its directory is the one the user chose, found through the DOS name's mapping.
std::vector<std::string> renderArguments(const PartSteps& steps, Host& host);

// The name that the render line's switch -X or +X (any case) gives: the scene for 'i', the
// band image for 'o'; nothing without one.
std::optional<std::string> renderSwitch(const PartSteps& steps, char letter);

// The program as messages name it: "bandrender povray", "bandrender".
std::string renderProgramName(const PartSteps& steps);

}  // namespace bandrun
