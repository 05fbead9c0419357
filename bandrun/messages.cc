/*
 * Words what bandrun tells its user, and returns each text as a string without printing it. Most
 * functions give finished lines that start with the program's name and end in a newline. Others,
 * such as olderThan, lockHolder, flagOwner and logUnwritable, give a bare clause without either,
 * because it is set into another message. Small helpers format lists, numbers and times, so that
 * the same kind of value looks alike in different messages.
 */
#include "bandrun/messages.h"

#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <optional>

#include "bandrun/batch_files.h"
#include "bandrun/part_log.h"
#include "bandrun/progress_view.h"
#include "common/version.h"

namespace bandrun::messages {
namespace {

// Used by the failures; news and warnings spell the same prefix out, so a change here alters the
// failures alone. It is a string built at program start, so no static initialiser of another file
// may ask for a message.
const std::string kFailure = "bandrun: ";

std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// With a space, as a person says it: "part 3", where the batch file is part3.bat.
std::string partName(int part) { return "part " + std::to_string(part); }

// "1.25": a number with `decimals` places after the point; without them, as short as it goes.
std::string numberText(double value, std::optional<int> decimals = std::nullopt) {
  // std::to_chars ignores the locale, so the decimal point stays a point on every computer. 1.5
  // gives "1.5" without decimals and "1.50" with two.
  std::array<char, 64> text{};
  const auto [end, error] =
      decimals ? std::to_chars(text.begin(), text.end(), value, std::chars_format::fixed, *decimals)
               : std::to_chars(text.begin(), text.end(), value);
  // A number too long for the 64 characters, such as 1e300 in fixed form, is reported as an error
  // and shown as a question mark.
  return error == std::errc{} ? std::string(text.begin(), end) : "?";
}

std::string seconds(std::int64_t milliseconds) {
  // The division is made in floating point to keep the fraction: 1234 ms gives "1.23 s".
  return numberText(static_cast<double>(milliseconds) / 1000.0, 2) + " s";
}

// A Unix time in milliseconds as this computer's clock shows it: the short time of a band kept
// on the terminal where the job was started; times that other computers compare are in UTC.
std::string localTime(long long unixMs, const char* format) {
  // The milliseconds are dropped, since time_t here counts whole seconds.
  const auto wholeSeconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  char text[32] = "?";
  // strftime returns 0 when the result does not fit, and the buffer's content is then unspecified,
  // so it must not be returned.
  if (localtime_r(&wholeSeconds, &local) == nullptr ||
      std::strftime(text, sizeof text, format, &local) == 0) {
    return "?";
  }
  return text;
}

}  // namespace

// An empty name means that no input file was newer but the render's own start was. The result has
// no newline, as earlierRunsFlag and partNotDone set it into their sentences.
std::string olderThan(const std::string& newerInput) {
  return "older than " + (newerInput.empty() ? std::string("its render's start") : newerInput);
}

// The literals join into one string, so each needs its own newline. The exit statuses told for
// status are those of statusExit in job_status.cc, and the two must agree.
std::string usage() {
  return "Usage: bandrun part N [--no-glue] [--retries K]\n"
         "       bandrun glue [--timeout SECONDS] [--from-bands]\n"
         "       bandrun local [-j N] [--resume] [--retries K]\n"
         "       bandrun slurm [--wait] [-j N] [--parsable] [--resume] [--retries K]\n"
         "                     [-- SBATCH-OPTIONS...]\n"
         "       bandrun slurm --follow\n"
         "       bandrun reset\n"
         "       bandrun status [--json]\n"
         "       bandrun preview [NAME]\n"
         "       bandrun balance [--weights W1,W2,...]\n"
         "       bandrun --help | --version\n"
         "Carries out, in the job's directory, the batch files that bandjobs wrote there.\n"
         "  part N    partN.bat: its render line, its flag file and, for the last part, glue.bat\n"
         "  glue      glue.bat: waits for every part's flag file, runs bandcat and the hook\n"
         "            (an executable process or process.sh here), removes the flag files\n"
         "  local     every part on this computer, N at a time (default: all), then the glue\n"
         "  slurm     the parts as one Slurm array job (N at a time), the glue as a job that\n"
         "            runs after them, their ids recorded; --wait follows them to their end,\n"
         "            --follow follows the recorded ones again, --parsable prints the two ids\n"
         "  reset     removes the job's flags, band images, logs, locks and records, keeping\n"
         "            the batch files, the scene and the picture\n"
         "  status    each part's state, then the glue's and the picture's; --json for scripts\n"
         "            (exit status 0: the picture is complete, 1: not yet, 3: a part failed)\n"
         "  preview   the bands complete so far glued into NAME (default <scene>-preview.TGA)\n"
         "  balance   estimates what each row costs, then moves the parts' rows (the -s and -e\n"
         "            numbers) so that every part costs about the same, or as much more as its\n"
         "            weight (the computer's relative speed) says\n"
         "  --resume      renders (submits) only the parts whose band is not done\n"
         "  --retries K   tries a failed render again up to K times, after 5 s, 10 s, 20 s...\n"
         "  --from-bands  glues when every part's band is done, without the flags\n";
}

std::string version() { return std::string("bandrun ") + bandfarm::kVersion + "\n"; }

std::string outputLost() { return kFailure + "its messages could not be written\n"; }

namespace {

// Faults of the command line pass through here, so that each ends by pointing to the help. The
// text comes without prefix, full stop or newline.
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

// Without a text there is no word to quote, and the message ends after the range. For -j, "x" and
// 1 it reads "-j takes a whole number from 1 up, not x".
std::string notANumber(const std::string& option, const std::optional<std::string>& text,
                       int lowest) {
  return argumentFault(option + " takes a whole number from " + std::to_string(lowest) + " up" +
                       (text ? ", not " + *text : ""));
}

std::string notWeights(const std::optional<std::string>& text) {
  return argumentFault("--weights takes positive numbers, one for each part, between commas" +
                       (text ? ", not " + *text : ""));
}

// Two weights for a job of three parts read "2 weights for 3 parts: give one for each part".
std::string weightsNotParts(int weights, int parts) {
  return argumentFault(std::to_string(weights) + " weights for " + std::to_string(parts) +
                       " parts: give one for each part");
}

std::string refusedLine(const std::string& fileName, int lineNumber, std::string_view line,
                        BatchFile kind) {
  // Enough of the line to know it again, never a screenful.
  constexpr std::size_t kShownCharacters = 100;
  // A line of 100 characters is shown whole; one of 101 is cut to its first 100, followed by "...
  // (101 characters)", so that a reader knows that something is left out.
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

// The reason is a bare clause, because the newline is added here; tooLargeToRead gives one that
// fits.
std::string unreadable(const std::string& fileName, const std::string& reason) {
  return kFailure + "cannot read " + fileName + ": " + reason + "\n";
}

std::string tooLargeToRead(std::size_t largest) {
  // The shift divides by 1048576 and rounds down, so 16777216 bytes read as 16 MiB; a limit should
  // be a whole number of MiB to be told exactly.
  return "it holds more than " + std::to_string(largest >> 20) + " MiB, which no batch file needs";
}

// readJobParts gives the number of the last part file that it found, so the range names the files
// really looked at.
std::string noLastPart(int partsRead) {
  return kFailure + "no part batch file of part1.bat ... part" + std::to_string(partsRead) +
         ".bat calls the glue batch file\n";
}

// Part 5 of a job of 3 reads "part5.bat is no part of the job: part3.bat, its last part, calls the
// glue batch file".
std::string beyondTheJob(int part, int parts) {
  return kFailure + "part" + std::to_string(part) + ".bat is no part of the job: part" +
         std::to_string(parts) + ".bat, its last part, calls the glue batch file\n";
}

// dosName must begin with its drive letter and colon: the first two characters are shown as the
// drive, and the letter alone names the variable. For "d:\scene" these are "d:" and DOS_DRIVE_D.
std::string missingDrive(const std::string& fileName, const std::string& dosName) {
  // toupper is undefined for a negative char, hence the cast to unsigned char. It returns an int,
  // which must become a char again to be appended as a letter.
  return kFailure + fileName + ": " + dosName + " is on drive " + dosName.substr(0, 2) +
         ", which does not exist here (DOS_DRIVE_" +
         static_cast<char>(std::toupper(static_cast<unsigned char>(dosName[0]))) +
         " names no directory)\n";
}

std::string noDirectory(const std::string& fileName, const std::string& directory,
                        const std::string& reason) {
  return kFailure + fileName + ": cannot change to " + directory + ": " + reason + "\n";
}

std::string missingDirectory(const std::string& fileName, const std::string& directory) {
  return kFailure + fileName + ": the directory " + directory + " does not exist\n";
}

// Both directories are named because the fault lies in their difference, not in either one. The
// first remedy makes the current directory the one where the glue waits.
std::string glueElsewhere(const std::string& lastPartFile, const std::string& flagDirectory,
                          const std::string& glueDirectory) {
  return kFailure + "the parts write their flag files in " + flagDirectory + ", but " +
         lastPartFile + " glues in " + glueDirectory +
         ", where the glue would wait for them for ever: run the job from " + glueDirectory +
         ", or write it with GLUE unset\n";
}

// Told before any render, since the glue's wait for such a flag has no end of its own.
std::string flagNoPartWrites(const std::string& glueFile, const std::string& flagName, int parts) {
  return kFailure + glueFile + " waits for " + flagName + ", which no part of part1.bat ... part" +
         std::to_string(parts) + ".bat writes: it would wait for ever\n";
}

std::string throughBandrender(const std::string& renderer) {
  return "bandrun: the render line names the DOS renderer " + renderer +
         "; it runs as bandrender povray\n";
}

// The cause is a bare clause, set between the part and its log. Without lines from the log the
// message is a single line; otherwise they follow, indented by four spaces to set them apart from
// bandrun's own words, and must come without newlines.
std::string renderFailed(int part, const std::string& cause, const std::string& log,
                         const std::vector<std::string>& logTail) {
  std::string text =
      kFailure + partName(part) + ": the render failed: " + cause + "; its log: " + log;
  if (logTail.empty()) return text + "\n";
  text += ", ending:\n";
  for (const std::string& line : logTail) text += "    " + line + "\n";
  return text;
}

// No prefix and no newline: this is a cause, of the kind that renderFailed takes, as is the text
// of logUnwritable.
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

// A pause of whole seconds is told in seconds and any other in milliseconds, so that nothing is
// rounded: 5000 gives "5 s", 1500 gives "1500 ms".
std::string tryFailed(int part, int tryNumber, int tries, const std::string& cause,
                      int pauseMilliseconds) {
  constexpr int kMillisecondsPerSecond = 1000;
  const std::string pause = pauseMilliseconds % kMillisecondsPerSecond == 0
                                ? std::to_string(pauseMilliseconds / kMillisecondsPerSecond) + " s"
                                : std::to_string(pauseMilliseconds) + " ms";
  return "bandrun: " + partName(part) + ": try " + std::to_string(tryNumber) + " of " +
         std::to_string(tries) + " failed: " + cause + "; trying again in " + pause + "\n";
}

// The holder stands inside brackets, where the bare text of lockHolder fits. The lock's path is
// given too, so that the user can look at the file that stopped the run.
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

// Differs from flagNotRemoved in naming the part, as this flag is the part's own from an earlier
// run.
std::string ownFlagNotRemoved(int part, const std::string& flagPath, const std::string& reason) {
  return kFailure + partName(part) + ": cannot remove its earlier flag file " + flagPath + ": " +
         reason + "\n";
}

// Gives the hour and minute alone, by this computer's clock: "part 2: done 14:05, kept".
std::string partKept(int part, long long bandTimeMs) {
  return "bandrun: " + partName(part) + ": done " + localTime(bandTimeMs, "%H:%M") + ", kept\n";
}

// Takes no argument because runLocal hands it over before the first render starts, when it is not
// yet known which parts will be done.
std::string localStopped() {
  return "bandrun: stopped: bandrun local --resume finishes the job, keeping the parts that are "
         "done\n";
}

// The time is in UTC because the lock may be read on another computer that shares the directory. A
// lock without a computer's name shows a question mark in its place.
std::string lockHolder(const std::string& computer, long long process, long long sinceMs) {
  return "computer " + (computer.empty() ? std::string("?") : computer) + ", process " +
         std::to_string(process) + ", since " + utcTimeText(sinceMs);
}

// A flag that belongs to no part gives no positive number, and its own name is then shown, so that
// the message still tells which flag is meant.
std::string flagOwner(const std::string& flagName) {
  const int part = partOfFlag(flagName);
  return part > 0 ? partName(part) : flagName;
}

// The owners keep the order of the flags given, and repeated names are not merged.
std::string waitingFor(const std::vector<std::string>& flagNames) {
  std::vector<std::string> owners;
  owners.reserve(flagNames.size());
  for (const std::string& name : flagNames) owners.push_back(flagOwner(name));
  return "bandrun: waiting for " + listed(owners) + " to finish\n";
}

// Each owner is followed by its flag's name in brackets, which tells the user which file to look
// for.
std::string flagsMissing(int seconds, const std::vector<std::string>& flagNames) {
  std::vector<std::string> owners;
  owners.reserve(flagNames.size());
  for (const std::string& name : flagNames) owners.push_back(flagOwner(name) + " (" + name + ")");
  return kFailure + "after " + std::to_string(seconds) + " s still no flag file from " +
         listed(owners) + "\n";
}

// end is the predicate of the sentence: it follows the program's name and tells how it ended.
// hookFailed, previewFailed, submissionFailed and estimateFailed use theirs in the same way.
std::string bandcatFailed(const std::string& end) {
  return kFailure + "bandcat " + end + ": the picture is not complete\n";
}

std::string hookFailed(const std::string& hook, const std::string& end) {
  return kFailure + "the process hook " + hook + " " + end + "\n";
}

// A warning and not a failure: the hook is passed over. The command to mend it is given with the
// hook's own name, ready to copy.
std::string hookNotExecutable(const std::string& hook) {
  return "bandrun: warning: the process hook " + hook + " is not executable and does not run " +
         "(chmod +x " + hook + ")\n";
}

std::string flagNotRemoved(const std::string& flagPath, const std::string& reason) {
  return kFailure + "cannot remove the flag file " + flagPath + ": " + reason + "\n";
}

// News, not a failure: the flag is left out of account and the wait goes on. The age is worded by
// olderThan, as for a band image in partNotDone.
std::string earlierRunsFlag(const std::string& flagName, const std::string& newerInput) {
  return "bandrun: " + flagOwner(flagName) + ": its flag is " + olderThan(newerInput) +
         ", an earlier run's: waiting for this run's\n";
}

// Without the scene its time cannot be compared with the flag's, so the flag is taken as it is,
// and the user is told so.
std::string sceneUnseen(const std::string& flagName, const std::string& scene) {
  return "bandrun: " + flagOwner(flagName) + ": its scene " + scene +
         " is on a drive that does not exist here: its flag counts as it stands\n";
}

// A flag can report a failure without saying why; the sentence then says "no cause given" and does
// not break off after its colon.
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

// Parts 1 and 3 of a job of 4 read "holds parts 1, 3 of 4; the rows of the others are black".
std::string previewHolds(const std::string& name, const std::vector<int>& parts, int jobParts) {
  std::vector<std::string> numbers;
  numbers.reserve(parts.size());
  for (const int part : parts) numbers.push_back(std::to_string(part));
  // Only the counts are compared, so parts must hold each number once and none from outside the
  // job. The cast avoids comparing a signed with an unsigned number.
  const bool whole = static_cast<int>(parts.size()) == jobParts;
  return "bandrun: the preview " + name + " holds part" + (parts.size() == 1 ? " " : "s ") +
         listed(numbers) + " of " + std::to_string(jobParts) +
         (whole ? "" : "; the rows of the others are black") + "\n";
}

// Says outright that nothing was reset, so the user knows that the job's files are as they were.
std::string resetWhileRendered(int part, const std::string& holder) {
  return kFailure + partName(part) + " is being rendered (" + holder +
         "): nothing was reset; stop that run first, or wait for its end\n";
}

std::string notRemoved(const std::string& path, const std::string& reason) {
  return kFailure + "cannot remove " + path + ": " + reason + "\n";
}

std::string resetDone(int flags, int bands, int logs, int states) {
  return "bandrun: reset: removed " + std::to_string(flags) + " flag files, " +
         std::to_string(bands) + " band images, " + std::to_string(logs) + " logs, " +
         std::to_string(states) + " locks and records\n";
}

// A part that is done gives an empty text and no bare prefix. newerInput is read only for a band
// that is too old. With no default in the switch, a compiler can warn when a new cause has no
// wording.
std::string partNotDone(int part, NotDone why, const std::string& newerInput) {
  std::string reason;
  switch (why) {
    case NotDone::none:
      return "";
    case NotDone::noBandName:
      reason = "its render line names no band image or no rows";
      break;
    case NotDone::noBand:
      reason = "no band image";
      break;
    case NotDone::otherRows:
      reason = "its band image does not hold exactly its rows at the picture's width";
      break;
    case NotDone::earlier:
      // With an empty newerInput this reads "its band image is older than its render's start, an
      // earlier run's".
      reason = "its band image is " + olderThan(newerInput) + ", an earlier run's";
      break;
    case NotDone::renderUnended:
      reason = "its last render did not end well";
      break;
    case NotDone::otherFingerprint:
      reason = "its band image was rendered from another render line, scene or renderer";
      break;
  }
  return kFailure + partName(part) + " is not done: " + reason + "\n";
}

std::string notGluedFromBands() {
  return kFailure + "not glued: render the parts that are not done (bandrun local --resume)\n";
}

// what names the job that was refused, and end tells how sbatch ended; both stand in the middle of
// the sentence and take no punctuation.
std::string submissionFailed(const std::string& what, const std::string& end) {
  return kFailure + "sbatch " + end + ": the " + what + " was not submitted\n";
}

std::string everyPartDone() { return "bandrun: every part is done: only the glue, here\n"; }

// For any choice of parts, gaps included: parts 2 and 5 under array job 731 read "parts 2, 5" with
// the tasks 731_2 and 731_5. The task's index is the part's number, not its place in the list.
std::string submittedTasks(const std::string& arrayJob, const std::vector<int>& parts,
                           const std::string& glueJob) {
  std::vector<std::string> numbers;
  std::vector<std::string> tasks;
  for (const int part : parts) {
    numbers.push_back(std::to_string(part));
    tasks.push_back(arrayJob + "_" + std::to_string(part));
  }
  return "bandrun: parts " + listed(numbers) + ": Slurm job " + arrayJob + " (tasks " +
         listed(tasks) + "); glue: Slurm job " + glueJob + "\n";
}

// For a whole job, whose parts run from 1 without a gap, so the first and last task are enough: 3
// parts under job 731 give "731_1 ... 731_3", however long the job is.
std::string submitted(const std::string& arrayJob, int parts, const std::string& glueJob) {
  return "bandrun: parts 1-" + std::to_string(parts) + ": Slurm job " + arrayJob + " (tasks " +
         arrayJob + "_1 ... " + arrayJob + "_" + std::to_string(parts) + "); glue: Slurm job " +
         glueJob + "\n";
}

std::string slurmPartEnded(int part, const std::string& state) {
  return "bandrun: " + partName(part) + ": " + state + "\n";
}

// State and exit code are passed on as text, without being interpreted here; the log's path is
// what leads the user to the cause.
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

// Kept apart from slurmGlueFailed because a cancelled job has a reason to tell, and no exit code
// or log is given for it.
std::string slurmGlueCancelled(const std::string& glueJob, const std::string& reason) {
  return kFailure + "the glue job " + glueJob + " was cancelled (" + reason + "): no picture\n";
}

std::string slurmJobLost(const std::string& job, const std::string& end) {
  return kFailure + "scontrol show job " + job + " " + end + ": the job cannot be followed\n";
}

std::string renderLineUnreadable(const std::string& fileName) {
  return kFailure + fileName + ": the render line does not say the picture's size and rows\n";
}

// Balance rewrites the row numbers in the batch files, and a part that is rendering was started
// with the old ones. The ending says that no file has been touched, as it does in estimateFailed
// and planNotWritten.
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

// The processor time can exceed the time taken, because the renders run at once. 12500 ms is shown
// as "12.50 s".
std::string estimateTaken(std::int64_t wallMilliseconds, int renders, int width, int height,
                          std::int64_t cpuMilliseconds) {
  return "bandrun: the estimate took " + seconds(wallMilliseconds) + ": " +
         std::to_string(renders) + " renders of " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels at once, " + seconds(cpuMilliseconds) +
         " of processor time\n";
}

// end is the row after the last one, so the count is a plain difference: first 0 and end 120 read
// "rows 0-120 (120 rows)". share is a fraction of the whole, and 0.25 reads "25.0 %"; the weight
// is shown as short as it goes.
std::string plannedPart(int part, int first, int end, double share, double weight) {
  return partName(part) + ": rows " + std::to_string(first) + "-" + std::to_string(end) + " (" +
         std::to_string(end - first) + " rows), weight " + numberText(weight) + ", " +
         numberText(share * 100, 1) + " % of the estimated cost\n";
}

std::string planNotWritten(const std::string& reason) {
  return kFailure + "the new plan was not written: " + reason + "; no batch file changed\n";
}

// An empty list means that the plan leaves the files as they are, which is told as a result and
// not as an empty list of names.
std::string planWritten(const std::vector<std::string>& fileNames) {
  if (fileNames.empty()) return "bandrun: every part keeps its rows; no batch file changed\n";
  return "bandrun: rewritten: " + listed(fileNames) + "\n";
}

// word is the option to show, while option chooses the reason. Where bandrun has a way of its own
// to the same end, the reason names it, as for array and wait. A new ShapeOption needs a case
// here, or its sentence would end after the colon.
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

// Only a warning, since the jobs can still run if the nodes find the programs on their own PATH.
std::string environmentDropped(const std::string& exportOption) {
  return "bandrun: warning: " + exportOption +
         " keeps this computer's PATH and DOS_DRIVE_* variables from the jobs: bandrun, "
         "bandrender and bandcat must be on the nodes' own PATH\n";
}

std::string slurmLogDirectoryMissing(const std::string& directory) {
  return kFailure + "the log directory " + directory +
         " does not exist: Slurm would end every task without a log; make it first\n";
}

// Two bare lines, the parts' job first and the glue's second, without the program's name: scripts
// tell the ids apart by their order alone, so it must not change.
std::string parsableIds(const std::string& partsJob, const std::string& glueJob) {
  return partsJob + "\n" + glueJob + "\n";
}

// The record serves only to find the jobs again, so its loss is a warning, and the message says
// what will no longer work.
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

// Ending bandrun's watch does not end the jobs. The ids come a second time after scancel, so that
// the command can be copied as it stands.
std::string slurmJobsGoOn(const std::string& partsJob, const std::string& glueJob) {
  return "bandrun: the Slurm jobs " + partsJob + " (parts) and " + glueJob +
         " (glue) go on; follow them again with bandrun slurm --follow, or end them with "
         "scancel " + partsJob + " " + glueJob + "\n";
}

// For a parts' job that has no glue job beside it: there is a single id to cancel, and following
// is not offered.
std::string slurmPartsWithoutGlue(const std::string& partsJob) {
  return "bandrun: the parts' Slurm job " + partsJob +
         " goes on without its glue job; end it with scancel " + partsJob + "\n";
}

// An unanswered question says nothing about the jobs themselves, so the text states that they go
// on. The number is the upper limit of the pause between two questions, not the next pause;
// slurmBack tells the end of the silence.
std::string slurmAway(int longestPauseSeconds) {
  return "bandrun: slurmctld does not answer; the jobs go on, and bandrun asks again, at most " +
         std::to_string(longestPauseSeconds) + " s apart\n";
}

std::string slurmBack() { return "bandrun: slurmctld answers again\n"; }

// The failure form of the same silence, for when the state is needed now and there is no further
// asking to announce.
std::string slurmNotAnswering() {
  return kFailure + "slurmctld does not answer: Slurm's state of the jobs is not known\n";
}

}  // namespace bandrun::messages
