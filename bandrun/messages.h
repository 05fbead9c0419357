// Every text that bandrun prints, in one place. Each is one or more whole lines; failures begin
// with "bandrun: " and name the part, the file or the program, and the cause.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bandrun::messages {

enum class BatchFile { part, glue };

std::string usage();
std::string version();
std::string outputLost();

// The batch files.
std::string refusedLine(const std::string& fileName, int lineNumber, std::string_view line,
                        BatchFile kind);
std::string noRenderLine(const std::string& fileName);
std::string noFlagLine(const std::string& fileName);
std::string noBandcatLine(const std::string& fileName);
std::string unreadable(const std::string& fileName, const std::string& reason);
std::string noLastPart(int partsRead);
std::string missingDrive(const std::string& fileName, const std::string& dosName);
std::string noDirectory(const std::string& fileName, const std::string& directory,
                        const std::string& reason);

// A part.
std::string throughBandrender(const std::string& renderer);
// With the part's log and its try's last lines.
std::string renderFailed(int part, const std::string& cause, const std::string& log,
                         const std::vector<std::string>& logTail);
std::string noStateDirectory(const std::string& reason);
std::string logUnwritable(const std::string& log, const std::string& reason);
std::string flagUnwritable(int part, const std::string& flagPath, const std::string& reason);
std::string partDone(int part, std::int64_t milliseconds);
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
std::string flagNotRemoved(const std::string& flagPath, const std::string& reason);
std::string earlierRunsFlag(const std::string& flagName, const std::string& why);
std::string sceneUnseen(const std::string& flagName, const std::string& scene);
std::string partFailedByFlag(const std::string& flagName, const std::string& cause);
std::string pictureComplete(const std::string& picture);

// The preview.
std::string previewIsThePicture(const std::string& name);
std::string noBandForPreview();
std::string previewFailed(const std::string& end);
std::string previewHolds(const std::string& name, const std::vector<int>& parts, int jobParts);

// Slurm.
std::string submissionFailed(const std::string& what, const std::string& end);
std::string submitted(const std::string& arrayJob, int parts, const std::string& glueJob);
std::string slurmPartEnded(int part, const std::string& state);
std::string slurmPartFailed(int part, const std::string& state, const std::string& exitCode,
                            const std::string& log);
std::string slurmGlueEnded(const std::string& state, const std::string& log);
std::string slurmGlueFailed(const std::string& glueJob, const std::string& state,
                            const std::string& exitCode, const std::string& log);
std::string slurmGlueCancelled(const std::string& glueJob, const std::string& reason);
std::string slurmJobLost(const std::string& job, const std::string& end);

// The name of a part in messages, from its flag file's name: "part 2", else the name itself.
std::string flagOwner(const std::string& flagName);

}  // namespace bandrun::messages
