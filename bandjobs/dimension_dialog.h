// The dimension dialog: asks on rows 6 to 8 for the image width, the image height and the
// number of parts, each with a default that an entry of 0 chooses.
#pragma once

#include "bandjobs/job_settings.h"
#include "bandjobs/key_source.h"
#include "bandjobs/screen.h"

namespace bandjobs {

// The answers go into width, height and partCount of settings; keys come from standard input.
void askDimensions(Console& console, JobSettings& settings);
void askDimensions(Console& console, KeySource& keys, JobSettings& settings);

}  // namespace bandjobs
