// `bandrun reset`: the job in the current directory made ready for a run from scratch. Its
// flags, band images, logs, locks that no live run holds and bandrun's own records go; the
// batch files, the scene and the picture stay. Refused while a part is being rendered.
#pragma once

#include "bandrun/machine.h"

namespace bandrun {

Outcome runReset(Machine& machine);

}  // namespace bandrun
