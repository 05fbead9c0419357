#pragma once
// The band image that bandcat glues: the renderer's header with the y-origin at the start row,
// then only the band's rows, no footer; built aside and given its name when complete.

#include <string>

#include "bandrender/failure.h"
#include "bandrender/host_files.h"
#include "bandrender/render_line.h"

namespace bandrender {

// Cuts the band's rows out of the renderer's whole-size picture, one row in memory at a time.
Failure cutBand(const RenderLine& line, RenderedPicture& picture, HostFiles& files);

// The header alone, for a band without rows.
Failure writeEmptyBand(const RenderLine& line, HostFiles& files);

}  // namespace bandrender
