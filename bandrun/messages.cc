#include "bandrun/messages.h"

#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <optional>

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

// "1.25": a number with `decimals` places after the point; without them, as short as it goes.
std::string numberText(double value, std::optional<int> decimals = std::nullopt) {
  std::array<char, 64> text{};
  const auto [end, error] =
      decimals ? std::to_chars(text.begin(), text.end(), value, std::chars_format::fixed, *decimals)
               : std::to_chars(text.begin(), text.end(), value);
  return error == std::errc{} ? std::string(text.begin(), end) : "?";
}

std::string seconds(std::int64_t milliseconds) {
  return numberText(static_cast<double>(milliseconds) / 1000.0, 2) + " s";
}

}  // namespace

std::string usage() {
  return "Usage: bandrun part N [--no-glue]\n"
         "       bandrun glue [--timeout SECONDS]\n"
         "       bandrun local [-j N]\n"
         "       bandrun slurm [--wait] [-- SBATCH-OPTIONS...]\n"
         "       bandrun balance [--weights W1,W2,...]\n"
         "       bandrun --help | --version\n"
         "Carries out, in the job's directory, the batch files that bandjobs wrote there.\n"
         "  part N    partN.bat: its render line, its flag file and, for the last part, glue.bat\n"
         "  glue      glue.bat: waits for every part's flag file, runs bandcat and the hook\n"
         "            (an executable process or process.sh here), removes the flag files\n"
         "  local     every part on this computer, N at a time (default: all), then the glue\n"
         "  slurm     the parts as one Slurm array job, the glue as a job that runs after them;\n"
         "            --wait follows them to their end\n"
         "  balance   estimates what each row costs, then moves the parts' rows (the -s and -e\n"
         "            numbers) so that every part costs about the same, or as much more as its\n"
         "            weight (the computer's relative speed) says\n";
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

std::string renderLineUnreadable(const std::string& fileName) {
  return kFailure + fileName + ": the render line does not say the picture's size and rows\n";
}

std::string weightsNotParts(int weights, int parts) {
  return kFailure + std::to_string(weights) + " weights for " + std::to_string(parts) +
         " parts: give one for each part\n" + usage();
}

std::string balanceWhileRendering(int part, const std::string& holder,
                                  const std::string& lockPath) {
  return kFailure + partName(part) + " is being rendered (" + holder + "; its lock: " + lockPath +
         "): its rows cannot move under it; no batch file changed\n";
}

std::string noDosComputerNow() {
  return "bandrun: no DOS computer may be running a batch file of this job now: COMMAND.COM "
         "reads a batch file line by line at its offsets, and a rewritten one misleads it\n";
}

std::string estimateFailed(const std::string& program, const std::string& end,
                           const std::string& log) {
  return kFailure + "the estimate's render failed: " + program + " " + end +
         " (its messages: " + log + "); no batch file changed\n";
}

std::string estimateTaken(std::int64_t wallMilliseconds, int renders, int width, int height,
                          std::int64_t cpuMilliseconds) {
  return "bandrun: the estimate took " + seconds(wallMilliseconds) + ": " +
         std::to_string(renders) + " renders of " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels at once, " + seconds(cpuMilliseconds) +
         " of processor time\n";
}

std::string plannedPart(int part, int first, int end, double share, double weight) {
  return partName(part) + ": rows " + std::to_string(first) + "-" + std::to_string(end) + " (" +
         std::to_string(end - first) + " rows), weight " + numberText(weight) + ", " +
         numberText(share * 100, 1) + " % of the estimated cost\n";
}

std::string planNotWritten(const std::string& reason) {
  return kFailure + "the new plan was not written: " + reason + "; no batch file changed\n";
}

std::string planWritten(const std::vector<std::string>& fileNames) {
  if (fileNames.empty()) return "bandrun: every part keeps its rows; no batch file changed\n";
  return "bandrun: rewritten: " + listed(fileNames) + "\n";
}

}  // namespace bandrun::messages
