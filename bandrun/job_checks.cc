/*
 * Checks, without rendering anything, that a job's parts and its glue fit together. gluePlace
 * takes the glue's directory and file from the last part, and checkJob then goes from drives to
 * directories to flag names. The order matters: the later checks dereference host paths that
 * checkDrives has already shown to exist. The first fault found ends the check and is returned as
 * the Outcome.
 */
#include "bandrun/job_checks.h"

#include <algorithm>

#include "bandrun/glue_run.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"
#include "bandrun/render_command.h"

namespace bandrun {
namespace {

// "/out/a.flg" gives "/out", "/a.flg" gives "/", and a bare "a.flg" gives ".", the current
// directory.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Outcome checkDrives(Machine& machine, int part, const PartSteps& steps) {
  std::vector<std::string> names = {steps.flagName};
  for (const char letter : {'i', 'o'}) {
    // A switch that the render command lacks is skipped; the flag's name is always checked.
    if (auto name = renderSwitch(steps, letter)) names.push_back(*name);
  }
  for (const std::string& name : names) {
    if (!machine.host.hostPathOfDosName(name)) {
      return Failure{kExitFailed, messages::missingDrive(partFileName(part), name)};
    }
  }
  return std::nullopt;
}

// Needs checkDrives to have passed for every part, and `glueDirectory` already resolved by
// realDirectory: both sides are compared as text, so links and ".." must be gone from each.
Outcome checkFlagsLandWhereTheGlueWaits(Machine& machine, const JobParts& job,
                                        const std::string& glueDirectory) {
  for (int part = 1; part <= job.count(); ++part) {
    const std::string flag = *machine.host.hostPathOfDosName(job.parts[part - 1].flagName);
    const std::optional<std::string> flagDirectory =
        machine.host.realDirectory(directoryOf(flag));
    if (!flagDirectory) {
      return Failure{kExitFailed, messages::missingDirectory(partFileName(part), directoryOf(flag))};
    }
    if (*flagDirectory != glueDirectory) {
      return Failure{kExitFailed, messages::glueElsewhere(partFileName(job.count()),
                                                          *flagDirectory, glueDirectory)};
    }
  }
  return std::nullopt;
}

// Works one way only: each flag the glue waits for needs a part that writes it, while a flag that
// the glue doesn't await passes.
Outcome checkEveryAwaitedFlagIsWritten(Machine& machine, const JobParts& job,
                                       const std::string& glueFile) {
  Result<GlueSteps> glue = readGlue(machine, glueFile);
  if (const Failure* failed = failureOf(glue)) return *failed;
  for (const std::string& awaited : std::get<GlueSteps>(glue).flagNames) {
    const bool written = std::any_of(job.parts.begin(), job.parts.end(), [&](const PartSteps& s) {
      const std::string flag = *machine.host.hostPathOfDosName(s.flagName);
      // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole name is compared.
      return sameDosName(flag.substr(flag.rfind('/') + 1), awaited);
    });
    if (!written) {
      return Failure{kExitFailed, messages::flagNoPartWrites(glueFile, awaited, job.count())};
    }
  }
  return std::nullopt;
}

}  // namespace

Result<GluePlace> gluePlace(Machine& machine, const JobParts& job) {
  const std::string fileName = partFileName(job.count());
  const PartSteps& last = job.last();
  // Stays "." when the last part names no glue directory or an empty one. The last part must have
  // a glueFile.
  GluePlace place{".", ""};
  if (last.glueDirectory && !last.glueDirectory->empty()) {
    const std::optional<std::string> directory = machine.host.hostPathOfDosName(*last.glueDirectory);
    if (!directory) return Failure{kExitFailed, messages::missingDrive(fileName, *last.glueDirectory)};
    place.directory = *directory;
  }
  const std::optional<std::string> file = machine.host.hostPathOfDosName(*last.glueFile);
  if (!file) return Failure{kExitFailed, messages::missingDrive(fileName, *last.glueFile)};
  place.file = *file;
  return place;
}

Outcome checkJob(Machine& machine, const JobParts& job) {
  Result<GluePlace> place = gluePlace(machine, job);
  if (const Failure* failed = failureOf(place)) return *failed;
  for (int part = 1; part <= job.count(); ++part) {
    if (Outcome failed = checkDrives(machine, part, job.parts[part - 1])) return failed;
  }
  const GluePlace& glue = std::get<GluePlace>(place);
  const std::optional<std::string> glueDirectory = machine.host.realDirectory(glue.directory);
  if (!glueDirectory) {
    return Failure{kExitFailed, messages::missingDirectory(partFileName(job.count()), glue.directory)};
  }
  if (Outcome failed = checkFlagsLandWhereTheGlueWaits(machine, job, *glueDirectory)) {
    return failed;
  }
  // A relative glue file is meant from the glue directory, not from the current one: "glue.bat"
  // with "/net/job" becomes "/net/job/glue.bat".
  const std::string glueFile =
      glue.file.starts_with('/') ? glue.file : *glueDirectory + "/" + glue.file;
  return checkEveryAwaitedFlagIsWritten(machine, job, glueFile);
}

}  // namespace bandrun
