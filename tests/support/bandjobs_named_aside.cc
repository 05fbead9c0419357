// bandjobs as it runs where the file system makes no unnamed files (NFS, SMB): each batch file
// is built under a hidden name. Test support only, to drive that path through the real program.
#include "bandjobs/invocation.h"
#include "bandjobs/job_run.h"
#include "bandjobs/text_output.h"

int main(int argc, char** argv) {
  bandjobs::buildOutputAside(bandfarm::AsideMode::namedOnly);
  bandjobs::runJob(bandjobs::ProgramArguments(argc, argv));
}
