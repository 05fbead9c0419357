// BANDJOBS: asks for the picture's size and the number of parts, then writes the batch files
// that let several computers render one scene in bands.
#include "bandjobs/invocation.h"
#include "bandjobs/job_run.h"

int main(int argc, char** argv) { bandjobs::runJob(bandjobs::ProgramArguments(argc, argv)); }
