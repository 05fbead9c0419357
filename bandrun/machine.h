// What the steps of a job run on: this computer's files, the programs it starts, its console.
#pragma once

#include "bandrun/console.h"
#include "bandrun/host.h"
#include "bandrun/programs.h"

namespace bandrun {

struct Machine {
  Host& host;
  Programs& programs;
  Console& console;
  bool toldOfDosRenderer = false;  // said once per run, however many parts it renders
};

}  // namespace bandrun
