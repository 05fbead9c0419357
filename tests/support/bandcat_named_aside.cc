// bandcat as it runs where the file system makes no unnamed files (NFS, SMB): the picture is
// built under a hidden name. Test support only, to drive that path through the real program.

#include <span>

#include "bandcat/console.h"
#include "bandcat/glue_run.h"
#include "bandcat/host_files.h"
#include "common/standard_streams.h"

int main(int argc, char** argv) {
  bandfarm::reserveClosedStandardStreams();
  bandcat::handleSignals();
  bandcat::StandardOutput console;
  return bandcat::runGlue(std::span(argv, static_cast<std::size_t>(argc)),
                          bandcat::hostFileSystem(bandfarm::AsideMode::namedOnly), console);
}
