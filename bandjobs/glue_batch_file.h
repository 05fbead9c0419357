// The glue batch file glue.bat: waits for every part's flag file, glues the band images with
// the concatenator, runs the user's process.bat and removes the flag files.
#pragma once

#include <string>
#include <string_view>

#include "bandjobs/job_settings.h"
#include "bandjobs/screen.h"

namespace bandjobs {

constexpr std::string_view kGlueBatchFileName = "glue.bat";

// The name that the glued picture and process.bat get: the scene base name; when that is
// empty (a scene name that begins with "."), the scene file's own name up to its first ".";
// when that is empty too, "scene". The concatenator takes its first argument as the output
// name, so an empty one would make it overwrite the first band image.
std::string pictureName(const JobSettings& settings);

// Prints "Writing <glueDir>glue.bat", closes the last part batch file, writes the glue batch
// file into the glue directory and closes it.
void writeGlueBatchFile(const JobSettings& settings, Console& console);

}  // namespace bandjobs
