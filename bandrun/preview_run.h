// `bandrun preview [NAME]`: the bands that are complete and current so far glued into a picture
// of their own (default <scene>-preview.TGA), the rows of the other parts black; the flags and
// the job's picture are left as they are.
#pragma once

#include <optional>
#include <string>

#include "bandrun/machine.h"

namespace bandrun {

// Ends with bandcat's status: 2 when some rows came from no band, as they do while a part is
// missing.
Outcome runPreview(Machine& machine, const std::optional<std::string>& name);

}  // namespace bandrun
