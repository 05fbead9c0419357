#include "bandrun/part_run.h"

#include "bandrun/glue_run.h"
#include "bandrun/messages.h"
#include "bandrun/render_command.h"

namespace bandrun {
namespace {

constexpr char kLineEnd[] = "\r\n";

Failure appended(Failure failure, const std::string& message) {
  failure.message += message;
  return failure;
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
  return renderArguments(steps, machine.host);
}

Outcome finishPart(Machine& machine, int part, const PartSteps& steps, const ProgramEnd& render) {
  Outcome outcome;
  if (!render.succeeded()) {
    outcome = Failure{statusOf(render),
                      messages::renderFailed(part, renderProgramName(steps), endText(render))};
  }
  const std::optional<std::string> flagPath = machine.host.hostPathOfDosName(steps.flagName);
  std::string flagFault;
  if (!flagPath) {
    flagFault = messages::missingDrive(partFileName(part), steps.flagName);
  } else if (const auto reason = machine.host.writeFile(*flagPath, steps.flagText + kLineEnd)) {
    flagFault = messages::flagUnwritable(part, *flagPath, *reason);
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
  const ProgramEnd render = runProgram(machine.programs, renderCommand(machine, steps));
  if (Outcome failed = finishPart(machine, part, steps, render)) return failed;
  // A last part whose render failed does not glue: the picture could not be complete.
  if (!glue || !steps.glueFile) return std::nullopt;
  return runGlueCall(machine, part, steps);
}

}  // namespace bandrun
