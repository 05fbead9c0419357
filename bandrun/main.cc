// bandrun: carries out the batch files of a job that bandjobs wrote, on Linux computers and on
// a Slurm cluster.

#include <string>
#include <vector>

#include "bandrun/console.h"
#include "bandrun/host.h"
#include "bandrun/programs.h"
#include "bandrun/run.h"

int main(int argc, char** argv) {
  bandrun::stopChildrenWithThisProgram();
  bandrun::ignoreWriteSignals();
  const std::vector<std::string> arguments(argv, argv + argc);
  bandrun::StandardStreams console{};
  bandrun::Machine machine{bandrun::realHost(), bandrun::childProcesses(), console};
  return bandrun::runBandrun(arguments, machine);
}
