#pragma once
// One run of the glue, from the banner to the exit status.

#include <span>
#include <string>

#include "bandcat/console.h"
#include "bandcat/host_files.h"

namespace bandcat {

inline constexpr int kExitComplete = 0;    // every canvas row came from a band image
inline constexpr int kExitFailed = 1;      // no picture: an older one of the name is untouched
inline constexpr int kExitIncomplete = 2;  // the picture, but some rows came from no band image

// `arguments` as the program got them, its own path first.
int runGlue(std::span<const std::string> arguments, FileSystem& files, Console& console);
int runGlue(std::span<char* const> arguments, FileSystem& files, Console& console);

}  // namespace bandcat
