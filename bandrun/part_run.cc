#include "bandrun/part_run.h"

#include "bandrun/band_currency.h"
#include "bandrun/glue_run.h"
#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/render_command.h"
#include "bandrun/render_record.h"

namespace bandrun {
namespace {

constexpr char kLineEnd[] = "\r\n";

Failure appended(Failure failure, const std::string& message) {
  failure.message += message;
  return failure;
}

std::string renderLine(const PartSteps& steps) {
  std::string line;
  for (const std::string& word : steps.render) line += (line.empty() ? "" : " ") + word;
  return line;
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
  if (steps.renderer == Renderer::dos && !machine.toldOfDosRenderer) {
    machine.console.print(messages::throughBandrender(steps.render.front()));
    machine.toldOfDosRenderer = true;
  }
  return renderArguments(steps, companionProgram(machine.host, kBandrenderProgram));
}

Result<std::unique_ptr<PartLock>> beginPart(Machine& machine, int part, const PartSteps& steps) {
  auto taken = takePartLock(machine.host, part);
  if (const auto* refusal = std::get_if<LockRefusal>(&taken)) return lockRefused(part, *refusal);
  auto lock = std::get<std::unique_ptr<PartLock>>(std::move(taken));
  if (const std::optional<std::string> flagPath = machine.host.hostPathOfDosName(steps.flagName)) {
    const std::string earlier = machine.host.pathIgnoringCase(*flagPath);
    if (const auto reason = machine.host.removeFile(earlier)) {
      return Failure{kExitFailed, messages::ownFlagNotRemoved(part, earlier, *reason)};
    }
  }
  if (const auto reason = recordRenderStart(machine.host, part, renderLine(steps), lock->taken())) {
    return Failure{kExitFailed, messages::recordUnwritable(part, partRecordPath(part), *reason)};
  }
  return lock;
}

Outcome finishPart(Machine& machine, int part, const PartSteps& steps, const ProgramEnd& render) {
  Outcome outcome;
  std::string flagText = steps.flagText;
  if (!render.succeeded()) {
    const std::string cause = renderProgramName(steps) + " " + endText(render);
    outcome = Failure{statusOf(render), messages::renderFailed(part, cause)};
    flagText = failedFlagText(cause);
  }
  std::string flagFault;
  if (const auto reason = recordRenderEnd(machine.host, part, render.succeeded())) {
    flagFault = messages::recordUnwritable(part, partRecordPath(part), *reason);
  }
  const std::optional<std::string> flagPath = machine.host.hostPathOfDosName(steps.flagName);
  if (!flagPath) {
    flagFault += messages::missingDrive(partFileName(part), steps.flagName);
  } else if (const auto reason = machine.host.writeFile(*flagPath, flagText + kLineEnd)) {
    flagFault += messages::flagUnwritable(part, *flagPath, *reason);
  }
  if (!flagFault.empty()) {
    return outcome ? appended(*outcome, flagFault) : Failure{kExitFailed, flagFault};
  }
  if (!outcome) machine.console.print(messages::partDone(part));
  return outcome;
}

Outcome runGlueCall(Machine& machine, int part, const PartSteps& steps) {
  const std::string fileName = partFileName(part);
  if (steps.glueDirectory && !steps.glueDirectory->empty()) {
    const std::optional<std::string> directory =
        machine.host.hostPathOfDosName(*steps.glueDirectory);
    if (!directory)
      return Failure{kExitFailed, messages::missingDrive(fileName, *steps.glueDirectory)};
    if (const auto reason = machine.host.changeDirectory(*directory)) {
      return Failure{kExitFailed, messages::noDirectory(fileName, *directory, *reason)};
    }
  }
  const std::optional<std::string> glueFile = machine.host.hostPathOfDosName(*steps.glueFile);
  if (!glueFile) return Failure{kExitFailed, messages::missingDrive(fileName, *steps.glueFile)};
  return runGlue(machine, *glueFile, std::nullopt);
}

Outcome runPart(Machine& machine, int part, bool glue) {
  Result<PartSteps> read = readPart(machine, part);
  if (const Failure* failed = failureOf(read)) return *failed;
  const PartSteps& steps = std::get<PartSteps>(read);
  Result<std::unique_ptr<PartLock>> lock = beginPart(machine, part, steps);
  if (const Failure* refused = failureOf(lock)) return *refused;
  const ProgramEnd render = runProgram(machine.programs, renderCommand(machine, steps));
  Outcome failed = finishPart(machine, part, steps, render);
  std::get<0>(lock).reset();
  if (failed) return failed;
  // A last part whose render failed does not glue: the picture could not be complete.
  if (!glue || !steps.glueFile) return std::nullopt;
  return runGlueCall(machine, part, steps);
}

}  // namespace bandrun
