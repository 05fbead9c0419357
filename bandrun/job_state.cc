/*
 * Builds the paths of a job's state from a part or strip number alone and touches no file. The
 * paths are relative, so they lead to the job only while its directory is the current one.
 */
#include "bandrun/job_state.h"

namespace bandrun {
namespace {

// Part 3 with ".lock" gives .bandrun/part3.lock.
std::string stateFile(int part, const char* suffix) {
  return std::string(kStateDirectory) + "/part" + std::to_string(part) + suffix;
}

}  // namespace

std::string partLogPath(int part) { return "part" + std::to_string(part) + ".log"; }
std::string partLockPath(int part) { return stateFile(part, ".lock"); }
std::string partRecordPath(int part) { return stateFile(part, ".record"); }
std::string partProgressPath(int part) { return stateFile(part, ".progress"); }
std::string slurmJobsPath() { return std::string(kStateDirectory) + "/slurm-jobs"; }
std::string balanceLogPath() { return "balance.log"; }
std::string estimateBandName(int strip) {
  return "bandrun-estimate" + std::to_string(strip) + ".tga";
}

}  // namespace bandrun
