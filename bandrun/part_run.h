// One part of the job as one computer carries out its part batch file: the render line, the
// flag file, and for the last part the change to the glue directory and the glue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bandrun/batch_files.h"
#include "bandrun/machine.h"
#include "bandrun/part_lock.h"

namespace bandrun {

// part<N>.bat in the current directory.
std::string partFileName(int part);

// Reads and checks part<N>.bat here.
Result<PartSteps> readPart(Machine& machine, int part);

// What to start for the render line; says once per run when the DOS renderer runs through
// bandrender.
std::vector<std::string> renderCommand(Machine& machine, const PartSteps& steps);

// Before the render: the part's lock (refused while another run holds it), then its own flag
// of an earlier run removed, then its render's start recorded.
Result<std::unique_ptr<PartLock>> beginPart(Machine& machine, int part, const PartSteps& steps);

// Starts the part's render with its output appended to the part's log, behind the header of
// this try, and BANDRENDER_PROGRESS naming its progress file (an earlier render's removed).
Started startRender(Machine& machine, int part, const PartSteps& steps);

// After the render, which took `renderMilliseconds`: records its end and writes the flag file
// whatever the end (FAILED and the cause for a failed render, so that the glue ends at once
// rather than waiting for ever) and gives the part's failure, if any, with its log's last
// lines.
Outcome finishPart(Machine& machine, int part, const PartSteps& steps, const ProgramEnd& render,
                   std::int64_t renderMilliseconds);

// The last part's glue: the CD line, then the glue batch file that the call line names.
Outcome runGlueCall(Machine& machine, int part, const PartSteps& steps);

// The whole of `bandrun part N`; without `glue`, the last part stops after its flag file.
Outcome runPart(Machine& machine, int part, bool glue);

}  // namespace bandrun
