// The numeric entry: "? " at the cursor, one edited line, and its value as a 16-bit signed
// integer. A refused line is reported and asked for again on the following rows.
#pragma once

#include <cstdint>

#include "bandjobs/key_source.h"
#include "bandjobs/screen.h"

namespace bandjobs {

// Returns only with a value; the end of a redirected input ends the run with "Input past end
// of file", and Ctrl-C with "*Break*". An empty line gives 0.
int16_t readInteger(Console& console, KeySource& keys);

}  // namespace bandjobs
