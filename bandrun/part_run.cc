/*
 * Takes one part from its batch file to its flag file, and after the last part to the glue. The
 * loop in renderParts calls beginPart once, startRender for each try, pauseBeforeAnotherTry when a
 * started try has ended, and finishPart when no other try follows, still under the lock that
 * beginPart gave. runPart sits above that loop and hands it a single part.
 */
#include "bandrun/part_run.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "bandrun/band_currency.h"
#include "bandrun/glue_run.h"
#include "bandrun/job_checks.h"
#include "bandrun/job_parts.h"
#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/part_log.h"
#include "bandrun/part_renders.h"
#include "bandrun/render_command.h"
#include "bandrun/render_progress.h"
#include "bandrun/render_record.h"

namespace bandrun {
namespace {

constexpr char kLineEnd[] = "\r\n";

Failure appended(Failure failure, const std::string& message) {
  failure.message += message;
  return failure;
}

// The variable counts only when its whole text is a decimal number from 0 up that fits an int: 250
// gives 250 ms, while 250ms or -1 leaves the default.
int retryPauseBase() {
  const char* text = std::getenv(kRetryPauseVariable);
  int base = 0;
  if (text == nullptr) return kRetryPauseMilliseconds;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, base);
  return error == std::errc{} && stop == end && base >= 0 ? base : kRetryPauseMilliseconds;
}

Failure lockRefused(int part, const LockRefusal& refusal) {
  if (!refusal.holder) {
    return Failure{kExitFailed, messages::lockUnmade(part, partLockPath(part), refusal.reason)};
  }
  const LockHolder& holder = *refusal.holder;
  return Failure{
      kExitFailed,
      messages::partHeld(part, messages::lockHolder(holder.computer, holder.process, holder.since),
                         partLockPath(part))};
}

}  // namespace

std::string partFileName(int part) { return "part" + std::to_string(part) + ".bat"; }

Result<PartSteps> readPart(Machine& machine, int part) {
  const std::string fileName = partFileName(part);
  const std::string path = machine.host.pathIgnoringCase(fileName);
  Result<std::string> text = machine.host.readFile(path);
  if (const Failure* failed = failureOf(text)) {
    return Failure{kExitFailed, messages::unreadable(path, failed->message)};
  }
  return readPartFile(path, std::get<std::string>(text));
}

std::vector<std::string> renderCommand(Machine& machine, const PartSteps& steps) {
  // PartRenders copies this mark into its own Machine and back, so the notice comes once over
  // several parts and tries.
  if (steps.renderer == Renderer::dos && !machine.toldOfDosRenderer) {
    machine.console.print(messages::throughBandrender(steps.render.front()));
    machine.toldOfDosRenderer = true;
  }
  return renderArguments(steps, machine.host);
}

Result<std::unique_ptr<PartLock>> beginPart(Machine& machine, int part, const PartSteps& steps) {
  // The lock comes first: until it is held, the flag and the record may belong to another run's
  // render. The failure returns below destroy the lock object.
  auto taken = takePartLock(machine.host, part);
  if (const auto* refusal = std::get_if<LockRefusal>(&taken)) return lockRefused(part, *refusal);
  auto lock = std::get<std::unique_ptr<PartLock>>(std::move(taken));
  // A flag name without a host path leaves nothing to remove; writeFlag reports the missing drive
  // after the render.
  if (const std::optional<std::string> flagPath = machine.host.hostPathOfDosName(steps.flagName)) {
    const std::string earlier = machine.host.pathIgnoringCase(*flagPath);
    if (const auto reason = machine.host.removeFile(earlier)) {
      return Failure{kExitFailed, messages::ownFlagNotRemoved(part, earlier, *reason)};
    }
  }
  if (const auto reason = recordRenderStart(machine.host, part, fingerprintOf(machine.host, steps), lock->taken())) {
    return Failure{kExitFailed, messages::recordUnwritable(part, partRecordPath(part), *reason)};
  }
  return lock;
}

// A fault before the start comes back as a notStarted end, not as a Failure, so that the caller
// can pass it to finishPart, which writes the failed flag.
Started startRender(Machine& machine, int part, const PartSteps& steps) {
  const std::vector<std::string> command = renderCommand(machine, steps);
  // The progress file is new for each render, so that no earlier render's figures show.
  std::optional<std::string> fault = machine.host.makeDirectory(kStateDirectory);
  if (!fault && machine.host.exists(partProgressPath(part))) {
    fault = machine.host.removeFile(partProgressPath(part));
  }
  if (fault) {
    return {0, ProgramEnd{EndKind::notStarted, 0, messages::noStateDirectory(*fault)}};
  }
  // The header goes in before the start, because the child appends to the same file and its output
  // must follow it.
  if (const std::optional<std::string> unwritten = beginPartLog(machine, part)) {
    return {0, ProgramEnd{EndKind::notStarted, 0,
                          messages::logUnwritable(partLogPath(part), *unwritten)}};
  }
  return machine.programs.startWith(
      command, ChildSetup{partLogPath(part), {{kProgressVariable, partProgressPath(part)}}});
}

// An empty string means success, which lets finishPart join the result to an earlier fault with
// +=.
std::string writeFlag(Machine& machine, int part, const PartSteps& steps, const std::string& text) {
  const std::optional<std::string> flagPath = machine.host.hostPathOfDosName(steps.flagName);
  if (!flagPath) return messages::missingDrive(partFileName(part), steps.flagName);
  if (const auto reason = machine.host.writeFile(*flagPath, text + kLineEnd)) {
    return messages::flagUnwritable(part, *flagPath, *reason);
  }
  return "";
}

// `retriesMade` is the caller's count for this part alone. With 2 retries and the default base,
// the first failure gives 5000 ms, the second 10000 ms and the third nothing.
std::optional<int> pauseBeforeAnotherTry(Machine& machine, int part, const PartSteps& steps,
                                         const ProgramEnd& end, int& retriesMade, int retries) {
  // A refused start and a kExitUsage end are final; any other nonzero status, or a signal, may be
  // tried again.
  const bool retriable = end.kind == EndKind::signalled ||
                         (end.kind == EndKind::exited && end.value != 0 && end.value != kExitUsage);
  if (!retriable || retriesMade >= retries) return std::nullopt;
  const int pause = retryPauseBase() << retriesMade;
  // Raised before the message, which thus names the try that just failed: 1 of 3 with 2 retries.
  ++retriesMade;
  machine.console.print(messages::tryFailed(part, retriesMade, retries + 1,
                                            renderProgramName(steps) + " " + endText(end), pause));
  return pause;
}

Outcome finishPart(Machine& machine, int part, const PartSteps& steps, const ProgramEnd& render,
                   std::int64_t renderMilliseconds) {
  Outcome outcome;
  std::string flagText = steps.flagText;
  if (!render.succeeded()) {
    const std::string cause = renderProgramName(steps) + " " + endText(render);
    outcome = Failure{statusOf(render), messages::renderFailed(part, cause, partLogPath(part),
                                                               partLogTail(machine, part))};
    flagText = failedFlagText(cause);
  }
  std::string flagFault;
  // The end is recorded before the flag is written, so that a waiting glue sees no flag ahead of
  // this step. A fault here does not hold the flag back.
  if (const auto reason = recordRenderEnd(machine.host, part, render.succeeded())) {
    flagFault = messages::recordUnwritable(part, partRecordPath(part), *reason);
  }
  flagFault += writeFlag(machine, part, steps, flagText);
  // A failed render keeps its own status and gains the fault's text; a successful one becomes a
  // kExitFailed failure.
  if (!flagFault.empty()) {
    return outcome ? appended(*outcome, flagFault) : Failure{kExitFailed, flagFault};
  }
  if (!outcome) machine.console.print(messages::partDone(part, renderMilliseconds));
  return outcome;
}

Outcome runGlueCall(Machine& machine, const JobParts& job) {
  Result<GluePlace> place = gluePlace(machine, job);
  if (const Failure* failed = failureOf(place)) return *failed;
  const GluePlace& glue = std::get<GluePlace>(place);
  // The change is not undone here, so runGlue starts from the glue directory.
  if (const auto reason = machine.host.changeDirectory(glue.directory)) {
    return Failure{kExitFailed,
                   messages::noDirectory(partFileName(job.count()), glue.directory, *reason)};
  }
  return runGlue(machine, glue.file, std::nullopt);
}

Outcome runPart(Machine& machine, int part, bool glue, int retries) {
  // The steps read here are dropped and read again with the job; this only tells a fault in the
  // part's own file first.
  if (Result<PartSteps> read = readPart(machine, part); failureOf(read)) return *failureOf(read);
  Result<JobParts> read = readJobParts(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  // The map given to renderParts points into these parts, so `read` must outlive the renders.
  const JobParts& job = std::get<JobParts>(read);
  if (part > job.count()) return Failure{kExitFailed, messages::beyondTheJob(part, job.count())};
  if (Outcome failed = checkJob(machine, job)) return failed;
  // The job's other parts are shown beside this one, as their progress files tell.
  const PartsToRender parts = {{part, &job.parts[part - 1]}};
  if (Outcome failed = renderParts(machine, parts, {1, job.count(), retries}).combined()) {
    return failed;
  }
  // A last part whose render failed does not glue: the picture could not be complete.
  if (!glue || part != job.count()) return std::nullopt;
  return runGlueCall(machine, job);
}

}  // namespace bandrun
