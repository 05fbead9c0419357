// The start of a run: the command tail and the variables GLUE and SCENE settled into the job
// settings, with the usage screen or the title and directory lines on the console.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bandjobs/job_settings.h"
#include "bandjobs/run_end.h"
#include "bandjobs/screen.h"

namespace bandjobs {

// What the arguments ask for: a job, or, as this platform's users type them alone, "--help"
// (the usage screen) or "--version" (one line, nothing on the screen before it).
enum class Request { Job, Usage, Version };
Request requestOf(int argc, const char* const* argv);

// "bandjobs <version>" and a line end.
std::string versionLine();

// The command tail as the command interpreter would hand it over: the arguments joined by one
// blank, cut at the first CR, leading blanks removed and a-z raised to A-Z.
std::string commandTail(int argc, const char* const* argv);

// The value of the environment variable of exactly that name; empty when there is none.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// Reads the command line into the settings and shows the title and directory lines; shows the
// usage screen instead and gives nothing when no scene name was given.
std::optional<JobSettings> readCommandLine(Console& console, std::string_view tail,
                                           const EnvironmentLookup& environment);

// A CR, LF or Ctrl-Z in a text that the batch files repeat would cut one batch line into
// several (a "del" line among them, perhaps): the refusal that such a setting gets, "Bad file
// name" for the scene name and the two directories, "Illegal function call" for the switches.
std::optional<RunErrorCode> lineBreakingSetting(const JobSettings& settings);
// Ends the run with that refusal, before the dialog asks anything.
void refuseLineBreakingSettings(const JobSettings& settings);

}  // namespace bandjobs
