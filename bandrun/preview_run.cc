/*
 * Picks the parts whose bands can be shown, in part order, and has bandcat join them under a name
 * that must differ from the job's picture. Failures in reading the job or choosing the name return
 * before bandcat starts, and bandcat's end decides the outcome.
 */
#include "bandrun/preview_run.h"

#include <vector>

#include "bandrun/band_currency.h"
#include "bandrun/batch_lines.h"
#include "bandrun/glue_run.h"
#include "bandrun/job_parts.h"
#include "bandrun/messages.h"

namespace bandrun {
namespace {

constexpr char kPreviewSuffix[] = "-preview.TGA";
constexpr int kRowsFromNoBand = 2;  // bandcat's status for a picture with rows from no band

// A part whose band is done (bandrun's one rule: its rows, current, rendered from this line)
// and whose flag does not say it failed.
bool bandReady(Host& host, int part, const PartSteps& steps) {
  if (!partDoneness(host, part, steps).done()) return false;
  const std::optional<std::string> flag = host.hostPathOfDosName(steps.flagName);
  // Without a host path there is no flag to read, so the doneness found above decides alone.
  if (!flag) return true;
  const CurrencyLimit limit = currencyLimit(host, part, steps);
  return readFlag(host, host.pathIgnoringCase(*flag), limit).state != FlagState::failed;
}

}  // namespace

Outcome runPreview(Machine& machine, const std::optional<std::string>& name) {
  Result<JobFiles> read = readJobFiles(machine);
  if (const Failure* failed = failureOf(read)) return *failed;
  const JobParts& job = std::get<JobFiles>(read).parts;
  const GlueSteps& glue = std::get<JobFiles>(read).glue;

  // Checked before front() below, which needs at least one argument.
  if (glue.bandcatArguments.empty()) return Failure{kExitFailed, messages::noBandForPreview()};
  const std::string picture = pictureName(glue);
  const std::string preview = name ? *name : glue.bandcatArguments.front() + kPreviewSuffix;
  // Compared as DOS names, not byte for byte, so that another spelling of the picture's name is
  // refused too.
  if (sameDosName(bandcatFileName(preview), picture)) {
    return Failure{kExitFailed, messages::previewIsThePicture(preview)};
  }
  std::vector<std::string> bandcat = {companionProgram(machine.host, kBandcatProgram), preview};
  std::vector<int> held;
  for (int part = 1; part <= job.count(); ++part) {
    const std::optional<std::string> band = bandOfPart(glue, part);
    // Parts count from 1 and the vector from 0. With parts 1 and 3 of 4 ready, `held` becomes 1,
    // 3.
    if (!band || !bandReady(machine.host, part, job.parts[part - 1])) continue;
    bandcat.push_back(*band);
    held.push_back(part);
  }
  if (held.empty()) return Failure{kExitFailed, messages::noBandForPreview()};
  const ProgramEnd glued = runProgram(machine.programs, bandcat);
  // Status 2 still means a picture was made, so it goes on to the message below.
  if (!glued.succeeded() && !(glued.kind == EndKind::exited && glued.value == kRowsFromNoBand)) {
    return Failure{statusOf(glued), messages::previewFailed(endText(glued))};
  }
  machine.console.print(messages::previewHolds(preview, held, job.count()));
  if (glued.succeeded()) return std::nullopt;
  // The message is empty because previewHolds has already told which parts are in; only the status
  // is passed on.
  return Failure{kRowsFromNoBand, ""};
}

}  // namespace bandrun
