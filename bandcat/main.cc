// bandcat: glues the band images of a render job into one 24-bit TGA picture.

#include <span>

#include "bandcat/console.h"
#include "bandcat/glue_run.h"
#include "bandcat/host_files.h"
#include "common/invocation.h"
#include "common/standard_streams.h"

int main(int argc, char** argv) {
  bandfarm::reserveClosedStandardStreams();
  bandcat::handleSignals();
  bandcat::StandardOutput console;
  // As the DOS program saw them: on Windows turned from UTF-16 into code page 437.
  char** const arguments = bandfarm::dosArgumentVector(argc, argv);
  return bandcat::runGlue(std::span(arguments, static_cast<std::size_t>(argc)),
                          bandcat::hostFileSystem(), console);
}
