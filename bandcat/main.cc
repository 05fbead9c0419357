// bandcat: glues the band images of a render job into one 24-bit TGA picture.

#include <span>

#include "bandcat/console.h"
#include "bandcat/glue_run.h"
#include "bandcat/host_files.h"

int main(int argc, char** argv) {
  bandcat::reserveClosedStandardStreams();
  bandcat::handleSignals();
  bandcat::StandardOutput console;
  return bandcat::runGlue(std::span(argv, static_cast<std::size_t>(argc)),
                          bandcat::hostFileSystem(), console);
}
