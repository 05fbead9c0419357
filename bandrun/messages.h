// Every text that bandrun prints, in one place. Each is one or more whole lines; failures begin
// with "bandrun: " and name the part, the file or the program, and the cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bandrun/band_currency.h"
#include "bandrun/slurm_jobs.h"

namespace bandrun::messages {

enum class BatchFile { part, glue };

std::string usage();
std::string version();
std::string outputLost();

// The arguments; each failure ends by pointing to --help.
std::string unknownCommand(const std::string& word);
std::string unknownOption(const std::string& word);
std::string unexpectedArgument(const std::string& word);
std::string followAlone();
// `option` without its number (nothing), or with one that is no whole number from `lowest` up.
std::string notANumber(const std::string& option, const std::optional<std::string>& text,
                       int lowest);

// The batch files.
std::string refusedLine(const std::string& fileName, int lineNumber, std::string_view line,
                        BatchFile kind);
std::string noRenderLine(const std::string& fileName);
std::string noFlagLine(const std::string& fileName);
std::string noBandcatLine(const std::string& fileName);
std::string unreadable(const std::string& fileName, const std::string& reason);
std::string tooLargeToRead(std::size_t largest);  // a reason for unreadable
std::string noLastPart(int partsRead);
std::string beyondTheJob(int part, int parts);
std::string missingDrive(const std::string& fileName, const std::string& dosName);
std::string noDirectory(const std::string& fileName, const std::string& directory,
                        const std::string& reason);
std::string missingDirectory(const std::string& fileName, const std::string& directory);
std::string glueElsewhere(const std::string& lastPartFile, const std::string& flagDirectory,
                          const std::string& glueDirectory);
std::string flagNoPartWrites(const std::string& glueFile, const std::string& flagName, int parts);

// A part.
std::string throughBandrender(const std::string& renderer);
// With the part's log and its try's last lines.
std::string renderFailed(int part, const std::string& cause, const std::string& log,
                         const std::vector<std::string>& logTail);
std::string noStateDirectory(const std::string& reason);
std::string logUnwritable(const std::string& log, const std::string& reason);
std::string flagUnwritable(int part, const std::string& flagPath, const std::string& reason);
std::string partDone(int part, std::int64_t milliseconds);
std::string partKept(int part, long long bandTimeMs);
std::string localStopped();
std::string tryFailed(int part, int tryNumber, int tries, const std::string& cause,
                      int pauseMilliseconds);
std::string partHeld(int part, const std::string& holder, const std::string& lockPath);
std::string lockUnmade(int part, const std::string& lockPath, const std::string& reason);
std::string recordUnwritable(int part, const std::string& recordPath, const std::string& reason);
std::string ownFlagNotRemoved(int part, const std::string& flagPath, const std::string& reason);
// "computer node3, process 4242, since 2026-12-25 19:20:11" (local time).
std::string lockHolder(const std::string& computer, long long process, long long sinceMs);

// The glue.
std::string waitingFor(const std::vector<std::string>& flagNames);
std::string flagsMissing(int seconds, const std::vector<std::string>& flagNames);
std::string bandcatFailed(const std::string& end);
std::string hookFailed(const std::string& hook, const std::string& end);
std::string hookNotExecutable(const std::string& hook);
std::string flagNotRemoved(const std::string& flagPath, const std::string& reason);
// `newerInput`: the file it is older than; empty: its render's start.
std::string earlierRunsFlag(const std::string& flagName, const std::string& newerInput);
std::string sceneUnseen(const std::string& flagName, const std::string& scene);
std::string partFailedByFlag(const std::string& flagName, const std::string& cause);
// `newerInput`: for a band of an earlier run, what it is older than (empty: its render's start).
std::string partNotDone(int part, NotDone why, const std::string& newerInput);
std::string notGluedFromBands();

// Reset.
std::string resetWhileRendered(int part, const std::string& holder);
std::string notRemoved(const std::string& path, const std::string& reason);
std::string resetDone(int flags, int bands, int logs, int states);

std::string pictureComplete(const std::string& picture);

// "older than chess.pov", the newest input of a part; "older than its render's start" for none.
std::string olderThan(const std::string& newerInput);

// The preview.
std::string previewIsThePicture(const std::string& name);
std::string noBandForPreview();
std::string previewFailed(const std::string& end);
std::string previewHolds(const std::string& name, const std::vector<int>& parts, int jobParts);

// Slurm.
std::string submissionFailed(const std::string& what, const std::string& end);
std::string everyPartDone();
std::string submittedTasks(const std::string& arrayJob, const std::vector<int>& parts,
                           const std::string& glueJob);
std::string submitted(const std::string& arrayJob, int parts, const std::string& glueJob);
std::string slurmPartEnded(int part, const std::string& state);
std::string slurmPartFailed(int part, const std::string& state, const std::string& exitCode,
                            const std::string& log);
std::string slurmGlueEnded(const std::string& state, const std::string& log);
std::string slurmGlueFailed(const std::string& glueJob, const std::string& state,
                            const std::string& exitCode, const std::string& log);
std::string slurmGlueCancelled(const std::string& glueJob, const std::string& reason);
std::string slurmJobLost(const std::string& job, const std::string& end);
std::string sbatchOptionRefused(const std::string& word, ShapeOption option);
std::string environmentDropped(const std::string& exportOption);
std::string slurmLogDirectoryMissing(const std::string& directory);
std::string parsableIds(const std::string& partsJob, const std::string& glueJob);
std::string slurmJobsUnrecorded(const std::string& path, const std::string& reason);
std::string noSlurmJobsRecorded(const std::string& path);
std::string slurmFollowing(const std::string& partsJob, const std::string& glueJob);
std::string slurmJobsGoOn(const std::string& partsJob, const std::string& glueJob);
std::string slurmPartsWithoutGlue(const std::string& partsJob);
std::string slurmAway(int longestPauseSeconds);
std::string slurmBack();
std::string slurmNotAnswering();

// Balance.
std::string renderLineUnreadable(const std::string& fileName);
std::string notWeights(const std::optional<std::string>& text);
std::string weightsNotParts(int weights, int parts);
std::string balanceWhileRendering(int part, const std::string& holder,
                                  const std::string& lockPath);
std::string noDosComputerNow();
std::string estimateFailed(const std::string& program, const std::string& end,
                           const std::string& log);
std::string estimateTaken(std::int64_t wallMilliseconds, int renders, int width, int height,
                          std::int64_t cpuMilliseconds);
std::string plannedPart(int part, int first, int end, double share, double weight);
std::string planNotWritten(const std::string& reason);
std::string planWritten(const std::vector<std::string>& fileNames);

// The name of a part in messages, from its flag file's name: "part 2", else the name itself.
std::string flagOwner(const std::string& flagName);

}  // namespace bandrun::messages
