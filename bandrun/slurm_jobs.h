// The job as Slurm sees it: one array job with a task per part and one glue job that runs only
// after every task succeeded, and what scontrol tells of them. Pure: the commands' argument
// vectors and the reading of their output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/state_record.h"

namespace bandrun {

struct SlurmSubmission {
  std::string bandrun;        // bandrun's own executable, absolute
  std::string jobDirectory;   // where the part batch files are, absolute
  std::string glueDirectory;  // where glue.bat is, absolute
  int parts = 0;
  std::vector<std::string> options;  // the user's sbatch options, for both jobs
  std::string scene = "bandrun";     // names the jobs: chess-parts, chess-glue
  std::optional<int> atOnce{};       // at most this many parts at once (--array=1-N%M)
  std::vector<int> tasks{};          // the parts to render (--array=2,5); empty: every part
  int retries = 0;                   // each task's --retries
};

// The user's sbatch options that would change the job's shape: bandrun makes the array, the
// dependency, the commands and their directories itself, and follows the jobs it submitted.
enum class ShapeOption { array, dependency, wrap, chdir, hold, testOnly, wait };

struct RefusedOption {
  std::string word;  // as the user wrote it
  ShapeOption option;
};

// The first such option; an unambiguous long name cut short (--arr) counts too.
std::optional<RefusedOption> shapeChangingOption(const std::vector<std::string>& options);

// The --export option that keeps this computer's environment (PATH, DOS_DRIVE_*) from the
// jobs: NONE, or a list without ALL.
std::optional<std::string> environmentDropped(const std::vector<std::string>& options);

// The directories that the user's -o/-e/--output/--error name for a job working in
// `workDirectory`, where no Slurm pattern (%j) makes them unknowable before the job runs.
std::vector<std::string> outputDirectories(const std::vector<std::string>& options,
                                           const std::string& workDirectory);

// `text` for a file name that Slurm expands: every "%" doubled, so that it stands for itself.
std::string slurmLiteral(std::string_view text);

inline constexpr char kSbatch[] = "sbatch";
inline constexpr char kScontrol[] = "scontrol";
// The flag wait of the glue job: the tasks' flag files are there when it starts, but a shared
// directory may show them to the glue's computer a little later.
inline constexpr int kGlueJobTimeoutSeconds = 60;

// sbatch --array=1-N (%M with atOnce): task n runs `bandrun part n --no-glue` in the job's
// directory.
std::vector<std::string> partsSubmission(const SlurmSubmission& job);
// sbatch --dependency=afterok:<parts job>: `bandrun glue` in the glue directory; cancelled by
// Slurm when a task fails, rather than left pending for ever.
std::vector<std::string> glueSubmission(const SlurmSubmission& job, const std::string& partsJob);

// The job id of `sbatch --parsable`'s output ("123" or "123;cluster").
std::optional<std::string> submittedJobId(std::string_view output);

// Whether the user's options name the jobs' output file themselves.
bool namesOutput(const std::vector<std::string>& options);

// What `bandrun slurm` records of its submission (in slurmJobsPath()) for `--follow` and
// `status`: a state record with the fields parts, glue, submitted (Unix ms), scene and tasks
// (the parts submitted, as --array names them: "1-4", "2,5").
struct SlurmJobsRecord {
  std::string parts;  // the array job's id
  std::string glue;   // the glue job's id
  std::int64_t submitted = 0;
  std::string scene;
  std::vector<int> tasks{};  // the parts submitted; empty: every part (an older record's)
};

// The parts that an array job of `tasks` renders of a job of `parts` parts: those tasks, or,
// when none are named (a whole submission, an older record), every part.
std::vector<int> submittedParts(const std::vector<int>& tasks, int parts);

bandfarm::StateRecord slurmJobsFields(const SlurmJobsRecord& record);
// Nothing when the record lacks either id.
std::optional<SlurmJobsRecord> slurmJobsOf(bandfarm::StateRecord fields);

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
