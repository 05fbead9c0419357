// One part of the job as one computer carries out its part batch file: the render line, the
// flag file, and for the last part the change to the glue directory and the glue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

struct JobParts;

// Tries of a failed render: after the first, the pause before each doubles from this base
// (5 s, 10 s, 20 s ...); tests set a shorter base in this variable, in milliseconds.
inline constexpr int kRetryPauseMilliseconds = 5000;
inline constexpr char kRetryPauseVariable[] = "BANDRUN_RETRY_PAUSE_MS";

// After a try of part N's render that ended so: when a failure is to be tried again (it
// failed or was killed on its own, not for bad arguments, and fewer than `retries` tries
// followed the first), says so, counts it in `retriesMade` and gives the pause before the next
// try, which the caller waits out while it shows the other parts. A stop that bandrun itself
// received ends bandrun before it gets here.
std::optional<int> pauseBeforeAnotherTry(Machine& machine, int part, const PartSteps& steps,
                                         const ProgramEnd& end, int& retriesMade, int retries);

// Writes part N's flag file with `text`; nothing, or the fault as a message.
std::string writeFlag(Machine& machine, int part, const PartSteps& steps, const std::string& text);

// The last part's glue: the CD line, then the glue batch file that the call line names.
Outcome runGlueCall(Machine& machine, const JobParts& job);

// The whole of `bandrun part N`, after the checks of the whole job; without `glue`, the last
// part stops after its flag file.
Outcome runPart(Machine& machine, int part, bool glue, int retries = 0);

}  // namespace bandrun
