// bandcat: glues the band images of a render job into one 24-bit TGA picture.

#include <string>
#include <vector>

#include "bandcat/console.h"
#include "bandcat/glue_run.h"
#include "bandcat/host_files.h"

int main(int argc, char** argv) {
  bandcat::reserveClosedStandardStreams();
  bandcat::handleSignals();
  const std::vector<std::string> arguments(argv, argv + argc);
  bandcat::StandardOutput console;
  const auto files = bandcat::hostFileSystem();
  return bandcat::runGlue(arguments, *files, console);
}
