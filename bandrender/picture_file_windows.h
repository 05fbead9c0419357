#pragma once
// The renderer's picture in a file, on Windows, where POV-Ray cannot write it to a pipe.

#include <string>

#include "bandrender/renderer.h"

namespace bandrender {

// Hands the picture over to `output` as it lies, from the start; false when no plain file on a
// disk has that name (none, a directory, a device, a reparse point).
bool handOverPictureFile(const std::string& path, RendererOutput& output);

}  // namespace bandrender
