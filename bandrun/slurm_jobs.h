// The job as Slurm sees it: one array job with a task per part and one glue job that runs only
// after every task succeeded, and what scontrol tells of them. Pure: the commands' argument
// vectors and the reading of their output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bandrun {

struct SlurmSubmission {
  std::string bandrun;        // bandrun's own executable, absolute
  std::string jobDirectory;   // where the part batch files are, absolute
  std::string glueDirectory;  // where glue.bat is, absolute
  int parts = 0;
  std::vector<std::string> options;  // the user's sbatch options, for both jobs
};

inline constexpr char kSbatch[] = "sbatch";
inline constexpr char kScontrol[] = "scontrol";
// The flag wait of the glue job: the tasks' flag files are there when it starts, but a shared
// directory may show them to the glue's computer a little later.
inline constexpr int kGlueJobTimeoutSeconds = 60;

// sbatch --array=1-N: task n runs `bandrun part n --no-glue` in the job's directory.
std::vector<std::string> partsSubmission(const SlurmSubmission& job);
// sbatch --dependency=afterok:<parts job>: `bandrun glue` in the glue directory; cancelled by
// Slurm when a task fails, rather than left pending for ever.
std::vector<std::string> glueSubmission(const SlurmSubmission& job, const std::string& partsJob);

// The job id of `sbatch --parsable`'s output ("123" or "123;cluster").
std::optional<std::string> submittedJobId(std::string_view output);

// Whether the user's options name the jobs' output file themselves.
bool namesOutput(const std::vector<std::string>& options);

// A text as one word for the shell that sbatch --wrap hands the command to.
std::string shellWord(std::string_view text);

// One job or array task of `scontrol -o show job`.
struct SlurmJobRecord {
  std::string jobId;
  std::vector<int> arrayTasks;  // the tasks it stands for: "2", or "2-3,5" while pending;
                                // none for a plain job
  std::string state;            // COMPLETED, FAILED, CANCELLED, ...
  std::string reason;
  std::string exitCode;  // "status:signal"
  std::string standardOutput;
};

std::vector<SlurmJobRecord> readJobRecords(std::string_view scontrolOutput);

// Whether Slurm is done with a job in this state.
bool isFinalState(std::string_view state);

// The status that a finished job's exit code stands for: its status, else 128 + its signal.
int statusOfExitCode(std::string_view exitCode);

}  // namespace bandrun
