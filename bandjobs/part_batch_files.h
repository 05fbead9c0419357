// The part batch files part1.bat to part<N>.bat: each runs the renderer on its band and leaves
// a flag file; the last one goes on to the glue batch file.
#pragma once

#include "bandjobs/job_settings.h"
#include "bandjobs/screen.h"

namespace bandjobs {

// Writes one part batch file per band of the plan into the current directory, printing
// "Writing part<n>.bat" before each. The last one stays open as output file 1.
void writePartBatchFiles(const JobSettings& settings, Console& console);

}  // namespace bandjobs
