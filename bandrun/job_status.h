// A job's state at a glance, as `bandrun status` tells it: one entry per part, then the glue
// and the picture; as lines for a person and as one JSON document for scripts. Pure: the
// entries are gathered elsewhere (status_run), so every state is a table test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bandrun {

// stopped: its render was ended by a signal (Ctrl-C, a termination request, Slurm's scancel);
// lost: it says it renders, but its process is gone.
enum class PartState { notStarted, rendering, rendered, failed, stale, lost, stopped };

struct SlurmTask {
  std::string job{};    // the array job's id
  int task = 0;       // the part
  std::string state{};  // Slurm's: PENDING, RUNNING, ...; none when kept
  bool kept = false;    // done when the array job was submitted: no task of it
};

struct PartStatus {
  int part = 0;
  PartState state = PartState::notStarted;
  // Whether bandrun ran it (a lock, a record, a progress file); a part run by a DOS or
  // Windows computer shows only what its flag and band tell.
  bool byBandrun = false;
  std::string computer{};  // rendering, lost, stopped: where, and its process there
  long long process = 0;
  std::optional<int> percent{};              // rendering, lost, stopped: from its progress file
  std::optional<std::int64_t> start{};       // Unix ms: its render's start
  std::optional<std::int64_t> end{};         // Unix ms: when it was rendered, failed or stopped
  std::string detail{};                      // failed: the cause; stale: why; lost: since when
  std::string log{};                         // its log, when there is one
  std::optional<SlurmTask> slurm{};          // its Slurm task, when the job went to Slurm
};

enum class GlueState { waiting, done, failed };

struct GlueStatus {
  GlueState state = GlueState::waiting;
  std::vector<int> waitingFor{};  // the parts not yet rendered
  std::vector<int> failedParts{};  // failed: the parts that failed
  std::optional<std::string> slurmState{};  // its Slurm job's, when the job went to Slurm
};

struct PictureStatus {
  std::string name{};
  bool exists = false;
  bool current = false;             // not older than any part's batch file, scene or render
  std::optional<std::int64_t> time{};  // Unix ms: its last change
  std::string detail{};               // not current: why
};

struct JobStatus {
  std::vector<PartStatus> parts;
  GlueStatus glue;
  PictureStatus picture;
};

// 0: the picture is complete and current; 3: a part or the glue failed; 1: not yet.
int statusExit(const JobStatus& status);

// The lines: "part 2   rendering     on node7, process 4242, 40 %" ...
std::string statusText(const JobStatus& status);

// The same as one JSON document (its fields in bandrun(1)).
std::string statusJson(const JobStatus& status);

const char* partStateName(PartState state);

}  // namespace bandrun
