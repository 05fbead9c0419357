#include "bandrun/messages.h"

#include <cctype>
#include <ctime>

#include "bandrun/batch_files.h"
#include "bandrun/progress_view.h"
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
         "       bandrun slurm [--wait] [-- SBATCH-OPTIONS...]\n"
         "       bandrun status [--json]\n"
         "       bandrun preview [NAME]\n"
         "       bandrun --help | --version\n"
         "Carries out, in the job's directory, the batch files that bandjobs wrote there.\n"
         "  part N    partN.bat: its render line, its flag file and, for the last part, glue.bat\n"
         "  glue      glue.bat: waits for every part's flag file, runs bandcat and the hook\n"
         "            (an executable process or process.sh here), removes the flag files\n"
         "  local     every part on this computer, N at a time (default: all), then the glue\n"
         "  slurm     the parts as one Slurm array job, the glue as a job that runs after them;\n"
         "            --wait follows them to their end\n"
         "  status    each part's state, then the glue's and the picture's; --json for scripts\n"
         "            (exit status 0: the picture is complete, 1: not yet, 3: a part failed)\n"
         "  preview   the bands complete so far glued into NAME (default <scene>-preview.TGA)\n";
}

std::string version() { return std::string("bandrun ") + bandfarm::kVersion + "\n"; }

std::string outputLost() { return kFailure + "its messages could not be written\n"; }

std::string refusedLine(const std::string& fileName, int lineNumber, std::string_view line,
                        BatchFile kind) {
  return kFailure + fileName + ", line " + std::to_string(lineNumber) + ": not a line of a " +
         (kind == BatchFile::part ? "part" : "glue") + " batch file: " + std::string(line) + "\n";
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

std::string renderFailed(int part, const std::string& cause, const std::string& log,
                         const std::vector<std::string>& logTail) {
  std::string text =
      kFailure + partName(part) + ": the render failed: " + cause + "; its log: " + log;
  if (logTail.empty()) return text + "\n";
  text += ", ending:\n";
  for (const std::string& line : logTail) text += "    " + line + "\n";
  return text;
}

std::string noStateDirectory(const std::string& reason) {
  return std::string("the job's state directory .bandrun cannot be made: ") + reason;
}

std::string logUnwritable(const std::string& log, const std::string& reason) {
  return "its log " + log + " cannot be written: " + reason;
}

std::string flagUnwritable(int part, const std::string& flagPath, const std::string& reason) {
  return kFailure + partName(part) + ": cannot write its flag file " + flagPath + ": " + reason +
         "\n";
}

std::string partDone(int part, std::int64_t milliseconds) {
  return "bandrun: " + partName(part) + " rendered in " + durationText(milliseconds) + "\n";
}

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

std::string pictureComplete(const std::string& picture) {
  return "bandrun: the picture " + picture + " is complete\n";
}

std::string previewIsThePicture(const std::string& name) {
  return kFailure + "the preview may not be named " + name + ": that is the job's own picture\n";
}

std::string noBandForPreview() {
  return kFailure + "no part's band is complete and current yet: no preview\n";
}

std::string previewFailed(const std::string& end) {
  return kFailure + "bandcat " + end + ": no preview\n";
}

std::string previewHolds(const std::string& name, const std::vector<int>& parts, int jobParts) {
  std::vector<std::string> numbers;
  numbers.reserve(parts.size());
  for (const int part : parts) numbers.push_back(std::to_string(part));
  const bool whole = static_cast<int>(parts.size()) == jobParts;
  return "bandrun: the preview " + name + " holds part" + (parts.size() == 1 ? " " : "s ") +
         listed(numbers) + " of " + std::to_string(jobParts) +
         (whole ? "" : "; the rows of the others are black") + "\n";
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

}  // namespace bandrun::messages
