// bandrender: runs today's POV-Ray on a render line written for the DOS renderer and leaves
// the band image that bandcat glues.

#include <iostream>
#include <string>
#include <vector>

#include "bandrender/host_files.h"
#include "bandrender/render_run.h"
#include "bandrender/renderer.h"
#include "bandrender/surroundings.h"
#include "common/invocation.h"
#include "common/standard_streams.h"

int main(int argc, char** argv) {
  // Neither a file opened here nor one the renderer opens may take a closed stream's place.
  bandfarm::reserveClosedStandardStreams();
  bandrender::handleSignals();
  // As the DOS program saw them: on Windows turned from UTF-16 into code page 437.
  const bandfarm::ProgramArguments invocation(argc, argv);
  const std::vector<std::string>& arguments = invocation.texts();
  const auto renderer = bandrender::childProcessRenderer();
  const auto files = bandrender::hostFiles();
  return bandrender::runRender(arguments, bandrender::hostNameOfDosName,
                               bandrender::currentSurroundings(), *renderer, *files, std::cout,
                               std::cerr);
}
