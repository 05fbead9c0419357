// Where a job's state is kept: in the job's directory, beside its batch files, so that every
// computer sharing the directory sees the same state. bandrun's own records, locks and the
// renders' progress live under .bandrun/; each part's log stands beside its batch file, where a
// user looks for it. Every command finds these files here and nowhere else.
#pragma once

#include <string>

namespace bandrun {

inline constexpr char kStateDirectory[] = ".bandrun";

std::string partLogPath(int part);       // part<N>.log
std::string partLockPath(int part);      // .bandrun/part<N>.lock: who renders the part now
std::string partRecordPath(int part);    // .bandrun/part<N>.record: the part's last render
std::string partProgressPath(int part);  // .bandrun/part<N>.progress: the render's progress
std::string slurmJobsPath();             // .bandrun/slurm-jobs: the ids of the job's Slurm jobs
std::string balanceLogPath();            // balance.log: the messages of balance's estimate
// bandrun-estimate<N>.tga: a strip of balance's estimate, beside the batch files (their render
// line names it), removed when its render ends.
std::string estimateBandName(int strip);

}  // namespace bandrun
