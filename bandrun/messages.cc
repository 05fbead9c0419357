#include "bandrun/messages.h"

#include <cctype>
#include <ctime>

#include "bandrun/batch_files.h"
#include "common/version.h"

namespace bandrun::messages {
namespace {

const std::string kFailure = "bandrun: ";

std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string partName(int part) { return "part " + std::to_string(part); }

}  // namespace

std::string usage() {
  return "Usage: bandrun part N [--no-glue]\n"
         "       bandrun glue [--timeout SECONDS]\n"
         "       bandrun local [-j N]\n"
         "       bandrun slurm [--wait] [-j N] [--parsable] [-- SBATCH-OPTIONS...]\n"
         "       bandrun slurm --follow\n"
         "       bandrun --help | --version\n"
         "Carries out, in the job's directory, the batch files that bandjobs wrote there.\n"
         "  part N    partN.bat: its render line, its flag file and, for the last part, glue.bat\n"
         "  glue      glue.bat: waits for every part's flag file, runs bandcat and the hook\n"
         "            (an executable process or process.sh here), removes the flag files\n"
         "  local     every part on this computer, N at a time (default: all), then the glue\n"
         "  slurm     the parts as one Slurm array job (N at a time), the glue as a job that\n"
         "            runs after them, their ids recorded; --wait follows them to their end,\n"
         "            --follow follows the recorded ones again, --parsable prints the two ids\n";
}

std::string version() { return std::string("bandrun ") + bandfarm::kVersion + "\n"; }

std::string outputLost() { return kFailure + "its messages could not be written\n"; }

namespace {

std::string argumentFault(const std::string& text) {
  return kFailure + text + " (see bandrun --help)\n";
}

}  // namespace

std::string unknownCommand(const std::string& word) {
  return argumentFault("unknown command " + word);
}

std::string unknownOption(const std::string& word) {
  return argumentFault("unknown option " + word);
}

std::string unexpectedArgument(const std::string& word) {
  return argumentFault("unexpected argument " + word);
}

std::string followAlone() {
  return argumentFault("slurm --follow submits nothing and takes no other option");
}

std::string notANumber(const std::string& option, const std::optional<std::string>& text,
                       int lowest) {
  return argumentFault(option + " takes a whole number from " + std::to_string(lowest) + " up" +
                       (text ? ", not " + *text : ""));
}

std::string refusedLine(const std::string& fileName, int lineNumber, std::string_view line,
                        BatchFile kind) {
  // Enough of the line to know it again, never a screenful.
  constexpr std::size_t kShownCharacters = 100;
  const std::string shown = line.size() <= kShownCharacters
                                ? std::string(line)
                                : std::string(line.substr(0, kShownCharacters)) + "... (" +
                                      std::to_string(line.size()) + " characters)";
  return kFailure + fileName + ", line " + std::to_string(lineNumber) + ": not a line of a " +
         (kind == BatchFile::part ? "part" : "glue") + " batch file: " + shown + "\n";
}

std::string noRenderLine(const std::string& fileName) {
  return kFailure + fileName + ": no render line\n";
}

std::string noFlagLine(const std::string& fileName) {
  return kFailure + fileName + ": no line that writes the flag file\n";
}

std::string noBandcatLine(const std::string& fileName) {
  return kFailure + fileName + ": no bandcat line\n";
}

std::string unreadable(const std::string& fileName, const std::string& reason) {
  return kFailure + "cannot read " + fileName + ": " + reason + "\n";
}

std::string tooLargeToRead(std::size_t largest) {
  return "it holds more than " + std::to_string(largest >> 20) + " MiB, which no batch file needs";
}

std::string noLastPart(int partsRead) {
  return kFailure + "no part batch file of part1.bat ... part" + std::to_string(partsRead) +
         ".bat calls the glue batch file\n";
}

std::string missingDrive(const std::string& fileName, const std::string& dosName) {
  return kFailure + fileName + ": " + dosName + " is on drive " + dosName.substr(0, 2) +
         ", which does not exist here (DOS_DRIVE_" +
         static_cast<char>(std::toupper(static_cast<unsigned char>(dosName[0]))) +
         " names no directory)\n";
}

std::string noDirectory(const std::string& fileName, const std::string& directory,
                        const std::string& reason) {
  return kFailure + fileName + ": cannot change to " + directory + ": " + reason + "\n";
}

std::string throughBandrender(const std::string& renderer) {
  return "bandrun: the render line names the DOS renderer " + renderer +
         "; it runs as bandrender povray\n";
}

std::string renderFailed(int part, const std::string& cause) {
  return kFailure + partName(part) + ": the render failed: " + cause + "\n";
}

std::string flagUnwritable(int part, const std::string& flagPath, const std::string& reason) {
  return kFailure + partName(part) + ": cannot write its flag file " + flagPath + ": " + reason +
         "\n";
}

std::string partDone(int part) { return "bandrun: " + partName(part) + " rendered\n"; }

std::string partHeld(int part, const std::string& holder, const std::string& lockPath) {
  return kFailure + partName(part) + " is being rendered by another run (" + holder +
         "; its lock: " + lockPath + "): not started twice\n";
}

std::string lockUnmade(int part, const std::string& lockPath, const std::string& reason) {
  return kFailure + partName(part) + ": cannot make its lock " + lockPath + ": " + reason + "\n";
}

std::string recordUnwritable(int part, const std::string& recordPath, const std::string& reason) {
  return kFailure + partName(part) + ": cannot write its record " + recordPath + ": " + reason +
         "\n";
}

std::string ownFlagNotRemoved(int part, const std::string& flagPath, const std::string& reason) {
  return kFailure + partName(part) + ": cannot remove its earlier flag file " + flagPath + ": " +
         reason + "\n";
}

std::string lockHolder(const std::string& computer, long long process, long long sinceMs) {
  const std::time_t seconds = static_cast<std::time_t>(sinceMs / 1000);
  std::tm local{};
  char since[32] = "?";
  if (localtime_r(&seconds, &local) != nullptr) {
    std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local);
  }
  return "computer " + (computer.empty() ? std::string("?") : computer) + ", process " +
         std::to_string(process) + ", since " + since;
}

std::string flagOwner(const std::string& flagName) {
  const int part = partOfFlag(flagName);
  return part > 0 ? partName(part) : flagName;
}

std::string waitingFor(const std::vector<std::string>& flagNames) {
  std::vector<std::string> owners;
  owners.reserve(flagNames.size());
  for (const std::string& name : flagNames) owners.push_back(flagOwner(name));
  return "bandrun: waiting for " + listed(owners) + " to finish\n";
}

std::string flagsMissing(int seconds, const std::vector<std::string>& flagNames) {
  std::vector<std::string> owners;
  owners.reserve(flagNames.size());
  for (const std::string& name : flagNames) owners.push_back(flagOwner(name) + " (" + name + ")");
  return kFailure + "after " + std::to_string(seconds) + " s still no flag file from " +
         listed(owners) + "\n";
}

std::string bandcatFailed(const std::string& end) {
  return kFailure + "bandcat " + end + ": the picture is not complete\n";
}

std::string hookFailed(const std::string& hook, const std::string& end) {
  return kFailure + "the process hook " + hook + " " + end + "\n";
}

std::string hookNotExecutable(const std::string& hook) {
  return "bandrun: warning: the process hook " + hook + " is not executable and does not run " +
         "(chmod +x " + hook + ")\n";
}

std::string flagNotRemoved(const std::string& flagPath, const std::string& reason) {
  return kFailure + "cannot remove the flag file " + flagPath + ": " + reason + "\n";
}

std::string earlierRunsFlag(const std::string& flagName, const std::string& why) {
  return "bandrun: " + flagOwner(flagName) + ": its flag is " + why +
         ", an earlier run's: waiting for this run's\n";
}

std::string sceneUnseen(const std::string& flagName, const std::string& scene) {
  return "bandrun: " + flagOwner(flagName) + ": its scene " + scene +
         " is on a drive that does not exist here: its flag counts as it stands\n";
}

std::string partFailedByFlag(const std::string& flagName, const std::string& cause) {
  return kFailure + flagOwner(flagName) + " failed, its flag " + flagName +
         " says: " + (cause.empty() ? std::string("no cause given") : cause) +
         ": the picture cannot be glued\n";
}

std::string submissionFailed(const std::string& what, const std::string& end) {
  return kFailure + "sbatch " + end + ": the " + what + " was not submitted\n";
}

std::string submitted(const std::string& arrayJob, int parts, const std::string& glueJob) {
  return "bandrun: parts 1-" + std::to_string(parts) + ": Slurm job " + arrayJob + " (tasks " +
         arrayJob + "_1 ... " + arrayJob + "_" + std::to_string(parts) + "); glue: Slurm job " +
         glueJob + "\n";
}

std::string slurmPartEnded(int part, const std::string& state) {
  return "bandrun: " + partName(part) + ": " + state + "\n";
}

std::string slurmPartFailed(int part, const std::string& state, const std::string& exitCode,
                            const std::string& log) {
  return kFailure + partName(part) + " failed: " + state + ", exit code " + exitCode +
         "; its log: " + log + "\n";
}

std::string slurmGlueEnded(const std::string& state, const std::string& log) {
  return "bandrun: glue: " + state + "; its log: " + log + "\n";
}

std::string slurmGlueFailed(const std::string& glueJob, const std::string& state,
                            const std::string& exitCode, const std::string& log) {
  return kFailure + "the glue job " + glueJob + " failed: " + state + ", exit code " + exitCode +
         "; its log: " + log + "\n";
}

std::string slurmGlueCancelled(const std::string& glueJob, const std::string& reason) {
  return kFailure + "the glue job " + glueJob + " was cancelled (" + reason + "): no picture\n";
}

std::string slurmJobLost(const std::string& job, const std::string& end) {
  return kFailure + "scontrol show job " + job + " " + end + ": the job cannot be followed\n";
}

std::string sbatchOptionRefused(const std::string& word, ShapeOption option) {
  std::string reason;
  switch (option) {
    case ShapeOption::array:
      reason =
          "bandrun makes the array of parts itself (bandrun slurm -j N runs at most N at once)";
      break;
    case ShapeOption::dependency:
      reason = "the glue job's dependency on the parts is bandrun's own";
      break;
    case ShapeOption::wrap:
      reason = "bandrun gives both jobs their commands";
      break;
    case ShapeOption::chdir:
      reason = "the parts run in the job's directory and the glue in the glue directory";
      break;
    case ShapeOption::hold:
      reason = "a held job would not run until released (scontrol release)";
      break;
    case ShapeOption::testOnly:
      reason = "it submits nothing, so there would be no jobs to glue";
      break;
    case ShapeOption::wait:
      reason = "sbatch would wait for the parts before the glue could be submitted "
               "(bandrun slurm --wait follows both)";
      break;
  }
  return kFailure + "the sbatch option " + word + " would change the job's shape: " + reason +
         "\n";
}

std::string environmentDropped(const std::string& exportOption) {
  return "bandrun: warning: " + exportOption +
         " keeps this computer's PATH and DOS_DRIVE_* variables from the jobs: bandrun, "
         "bandrender and bandcat must be on the nodes' own PATH\n";
}

std::string slurmLogDirectoryMissing(const std::string& directory) {
  return kFailure + "the log directory " + directory +
         " does not exist: Slurm would end every task without a log; make it first\n";
}

std::string parsableIds(const std::string& partsJob, const std::string& glueJob) {
  return partsJob + "\n" + glueJob + "\n";
}

std::string slurmJobsUnrecorded(const std::string& path, const std::string& reason) {
  return "bandrun: warning: cannot record the job ids in " + path + ": " + reason +
         "; bandrun slurm --follow will not find them\n";
}

std::string noSlurmJobsRecorded(const std::string& path) {
  return kFailure + "no Slurm jobs are recorded here (" + path +
         "): bandrun slurm submits the job\n";
}

std::string slurmFollowing(const std::string& partsJob, const std::string& glueJob) {
  return "bandrun: following the parts' Slurm job " + partsJob + " and the glue's Slurm job " +
         glueJob + "\n";
}

std::string slurmJobsGoOn(const std::string& partsJob, const std::string& glueJob) {
  return "bandrun: the Slurm jobs " + partsJob + " (parts) and " + glueJob +
         " (glue) go on; follow them again with bandrun slurm --follow, or end them with "
         "scancel " + partsJob + " " + glueJob + "\n";
}

std::string slurmPartsWithoutGlue(const std::string& partsJob) {
  return "bandrun: the parts' Slurm job " + partsJob +
         " goes on without its glue job; end it with scancel " + partsJob + "\n";
}

std::string slurmAway(int longestPauseSeconds) {
  return "bandrun: slurmctld does not answer; the jobs go on, and bandrun asks again, at most " +
         std::to_string(longestPauseSeconds) + " s apart\n";
}

std::string slurmBack() { return "bandrun: slurmctld answers again\n"; }

std::string slurmNotAnswering() {
  return kFailure + "slurmctld does not answer: Slurm's state of the jobs is not known\n";
}

}  // namespace bandrun::messages
