#pragma once
// One run of the glue, from the banner to the exit status.

#include <span>
#include <string>

#include "bandcat/console.h"
#include "bandcat/host_files.h"

namespace bandcat {

inline constexpr int kExitComplete = 0;
inline constexpr int kExitFailed = 1;

// `arguments` as the program got them, its own path first.
int runGlue(std::span<const std::string> arguments, FileSystem& files, Console& console);

}  // namespace bandcat
