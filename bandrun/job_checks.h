// What is checked of a whole job before its first render, so that a job that could never end
// is refused at once rather than found out after every part has rendered: the parts' flags
// land where glue.bat waits for them (compared as real directories), glue.bat waits for no
// flag that no part writes, no CD goes to a missing directory, no name is on a drive that does
// not exist here.
#pragma once

#include <string>

#include "bandrun/job_parts.h"

namespace bandrun {

// Where the last part glues: the host directory that its CD line goes to (the current one
// without it) and the glue batch file that its call line names, as a host path.
struct GluePlace {
  std::string directory;
  std::string file;
};

Result<GluePlace> gluePlace(Machine& machine, const JobParts& job);

Outcome checkJob(Machine& machine, const JobParts& job);

}  // namespace bandrun
