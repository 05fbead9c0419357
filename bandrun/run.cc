/*
 * Turns the arguments into a CommandLine, hands it to the one function that carries out that
 * command, and maps the result to an exit status. Commands print no failure themselves: they
 * return an Outcome, empty on success, and runBandrun prints its message.
 */
#include "bandrun/run.h"

#include "bandrun/balance_run.h"
#include "bandrun/command_line.h"
#include "bandrun/glue_from_bands.h"
#include "bandrun/glue_run.h"
#include "bandrun/local_run.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"
#include "bandrun/preview_run.h"
#include "bandrun/reset_run.h"
#include "bandrun/slurm_run.h"
#include "bandrun/status_run.h"

namespace bandrun {
namespace {

Outcome carryOut(const CommandLine& line, Machine& machine) {
  switch (line.command) {
    case Command::part:
      // Without --retries a part gets 0 retries; `local` below uses the same default.
      return runPart(machine, line.part, line.glue, line.retries.value_or(0));
    case Command::glue:
      if (line.fromBands) return runGlueFromBands(machine);
      return runGlue(machine, kGlueFileName, line.timeoutSeconds);
    case Command::local:
      return runLocal(machine, {line.jobs, line.resume, line.retries.value_or(0)});
    case Command::slurm:
      return runSlurm(machine, line.slurm);
    case Command::reset:
      return runReset(machine);
    case Command::status:
      return runStatus(machine, line.json);
    case Command::preview:
      return runPreview(machine, line.previewName);
    case Command::balance:
      return runBalance(machine, line.weights);
    case Command::help:
      machine.console.print(messages::usage());
      break;
    case Command::version:
      machine.console.print(messages::version());
      break;
  }
  // Only help and version break out of the switch to get here; the other commands return their own
  // Outcome.
  return std::nullopt;
}

}  // namespace

int runBandrun(std::span<const std::string> arguments, Machine& machine) {
  // The program's own path is dropped; an empty span is passed as it is, because subspan(1) of it
  // would be undefined.
  const Result<CommandLine> line =
      readCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
  if (const Failure* refused = failureOf(line)) {
    machine.console.printFailure(refused->message);
    return refused->status;
  }
  if (const Outcome failed = carryOut(std::get<CommandLine>(line), machine)) {
    // A status other than 0 may say all by itself (status's "not yet", preview's black rows).
    if (!failed->message.empty()) machine.console.printFailure(failed->message);
    return failed->status;
  }
  // What bandrun did must reach its reader: a --version into a full disk is no success.
  if (machine.console.lost()) {
    // Reached only when the command itself succeeded, so a command's own failure status is not
    // replaced by this one.
    machine.console.printFailure(messages::outputLost());
    return kExitFailed;
  }
  return kExitComplete;
}

}  // namespace bandrun
