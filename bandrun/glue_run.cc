#include "bandrun/glue_run.h"

#include <algorithm>

#include "bandrun/batch_files.h"
#include "bandrun/flag_wait.h"
#include "bandrun/messages.h"

namespace bandrun {
namespace {

std::optional<std::string> hookProgram(Host& host) {
  for (const char* name : kHookNames) {
    const std::string path = std::string("./") + name;
    if (host.isExecutableFile(path)) return path;
  }
  return std::nullopt;
}

Outcome runHook(Machine& machine, const std::vector<std::string>& hookArguments) {
  const std::optional<std::string> hook = hookProgram(machine.host);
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

Outcome runGlue(Machine& machine, const std::string& glueFile, std::optional<int> timeoutSeconds) {
  Result<GlueSteps> read = readGlue(machine, glueFile);
  if (const Failure* failed = failureOf(read)) return *failed;
  const GlueSteps& steps = std::get<GlueSteps>(read);

  const std::vector<std::string> missing = waitForFlags(machine, steps.flagNames, timeoutSeconds);
  if (!missing.empty()) {
    return Failure{kExitFailed, messages::flagsMissing(timeoutSeconds.value_or(0), missing)};
  }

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
