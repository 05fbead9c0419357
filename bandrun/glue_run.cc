#include "bandrun/glue_run.h"

#include <algorithm>
#include <map>
#include <set>

#include "bandrun/band_currency.h"
#include "bandrun/batch_files.h"
#include "bandrun/flag_wait.h"
#include "bandrun/messages.h"
#include "bandrun/part_run.h"

namespace bandrun {
namespace {

// The first hook that can run; one that is there but may not run is named, since its user
// meant it to.
std::optional<std::string> hookProgram(Machine& machine) {
  for (const char* name : kHookNames) {
    const std::string path = std::string("./") + name;
    if (machine.host.isExecutableFile(path)) return path;
    if (machine.host.exists(path)) machine.console.printFailure(messages::hookNotExecutable(name));
  }
  return std::nullopt;
}

Outcome runHook(Machine& machine, const std::vector<std::string>& hookArguments) {
  const std::optional<std::string> hook = hookProgram(machine);
  if (!hook) return std::nullopt;
  std::vector<std::string> arguments = {*hook};
  arguments.insert(arguments.end(), hookArguments.begin(), hookArguments.end());
  const ProgramEnd end = runProgram(machine.programs, arguments);
  if (end.succeeded()) return std::nullopt;
  return Failure{statusOf(end), messages::hookFailed(*hook, endText(end))};
}

// "del tga?done.flg": the entries here that the pattern matches, case ignored, as DOS does it;
// but only the flag files, so that an edited pattern ("*.*") never takes the picture along.
Outcome removeFlags(Machine& machine, const GlueSteps& steps) {
  for (const std::string& entry : machine.host.directoryEntries(".")) {
    const bool isFlag =
        std::any_of(steps.flagNames.begin(), steps.flagNames.end(),
                    [&entry](const std::string& flag) { return sameDosName(entry, flag); });
    if (!isFlag) continue;
    for (const std::string& pattern : steps.removePatterns) {
      if (!matchesDosPattern(pattern, entry)) continue;
      if (const auto reason = machine.host.removeFile(entry)) {
        return Failure{kExitFailed, messages::flagNotRemoved(entry, *reason)};
      }
      break;
    }
  }
  return std::nullopt;
}

// The glue's view of the parts' flags: an earlier run's flag does not count, a FAILED one ends
// the glue. Each part's batch file is read once; a flag whose part has no batch file here
// counts as it stands.
class FlagJudge {
 public:
  explicit FlagJudge(Machine& machine) : machine_(machine) {}

  Result<bool> operator()(const std::string& flagName, const std::string& entry) {
    const std::optional<PartSteps>& steps = stepsOf(partOfFlag(flagName));
    CurrencyLimit limit;
    if (steps) limit = currencyLimit(machine_.host, partOfFlag(flagName), *steps);
    if (limit.unseenScene) tellOnce(messages::sceneUnseen(flagName, *limit.unseenScene));
    const FlagReading flag = readFlag(machine_.host, entry, limit);
    switch (flag.state) {
      case FlagState::earlier:
        tellOnce(messages::earlierRunsFlag(flagName, limit.newest));
        return false;
      case FlagState::failed:
        return Failure{kExitFailed, messages::partFailedByFlag(flagName, flag.cause)};
      case FlagState::missing:
        return false;
      case FlagState::succeeded:
        break;
    }
    return true;
  }

 private:
  const std::optional<PartSteps>& stepsOf(int part) {
    auto known = steps_.find(part);
    if (known != steps_.end()) return known->second;
    std::optional<PartSteps> steps;
    if (part > 0) {
      Result<PartSteps> read = readPart(machine_, part);
      if (failureOf(read) == nullptr) steps = std::get<PartSteps>(std::move(read));
    }
    return steps_.emplace(part, std::move(steps)).first->second;
  }

  void tellOnce(const std::string& message) {
    if (told_.insert(message).second) machine_.console.print(message);
  }

  Machine& machine_;
  std::map<int, std::optional<PartSteps>> steps_;
  std::set<std::string> told_;
};

}  // namespace

Result<GlueSteps> readGlue(Machine& machine, const std::string& glueFile) {
  const std::string path = machine.host.pathIgnoringCase(glueFile);
  Result<std::string> text = machine.host.readFile(path);
  if (const Failure* failed = failureOf(text)) {
    return Failure{kExitFailed, messages::unreadable(path, failed->message)};
  }
  return readGlueFile(path, std::get<std::string>(text));
}

std::string bandcatFileName(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".TGA" : name;
}

std::string pictureName(const GlueSteps& steps) {
  if (steps.bandcatArguments.empty()) return "";
  return bandcatFileName(steps.bandcatArguments.front());
}

std::optional<std::string> bandOfPart(const GlueSteps& steps, int part) {
  const auto band = static_cast<std::size_t>(part);
  if (part < 1 || band >= steps.bandcatArguments.size()) return std::nullopt;
  return bandcatFileName(steps.bandcatArguments[band]);
}

Outcome runGlue(Machine& machine, const std::string& glueFile, std::optional<int> timeoutSeconds) {
  Result<GlueSteps> read = readGlue(machine, glueFile);
  if (const Failure* failed = failureOf(read)) return *failed;
  const GlueSteps& steps = std::get<GlueSteps>(read);

  const Result<std::vector<std::string>> waited =
      waitForFlags(machine, steps.flagNames, timeoutSeconds, FlagJudge(machine));
  if (const Failure* failed = failureOf(waited)) return *failed;
  const std::vector<std::string>& missing = std::get<0>(waited);
  if (!missing.empty()) {
    return Failure{kExitFailed, messages::flagsMissing(timeoutSeconds.value_or(0), missing)};
  }

  return glueBands(machine, steps);
}

Outcome glueBands(Machine& machine, const GlueSteps& steps) {
  std::vector<std::string> bandcat = {companionProgram(machine.host, kBandcatProgram)};
  bandcat.insert(bandcat.end(), steps.bandcatArguments.begin(), steps.bandcatArguments.end());
  const ProgramEnd glued = runProgram(machine.programs, bandcat);
  // Without a picture the flags stay: render the failed part again, glue again, and it is done.
  if (!glued.succeeded()) return Failure{statusOf(glued), messages::bandcatFailed(endText(glued))};

  machine.console.print(messages::pictureComplete(pictureName(steps)));
  Outcome hook;
  if (steps.hookArguments) hook = runHook(machine, *steps.hookArguments);
  if (Outcome removed = removeFlags(machine, steps)) return removed;
  return hook;
}

}  // namespace bandrun
