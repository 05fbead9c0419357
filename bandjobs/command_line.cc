/*
 * Turns the program's arguments and two environment settings into JobSettings, showing the title
 * and the directories on the console along the way. commandTail joins the arguments into one text,
 * and readCommandLine splits that text again at its first blank, so the boundaries between
 * arguments do not survive. The line-break checks are separate from the parsing: a caller has to
 * run them on the finished settings before these go into a batch file.
 */
#include "bandjobs/command_line.h"

#include <algorithm>
#include <array>

#include "bandjobs/call_site.h"
#include "bandjobs/text_functions.h"
#include "common/version.h"

namespace bandjobs {

namespace {

constexpr char kBlank = ' ';
constexpr char kCarriageReturn = '\r';
constexpr char kDirectorySeparator = '\\';
// CR, LF and Ctrl-Z: a DOS command interpreter ends a batch line, or the file, at each.
constexpr std::string_view kLineBreakingBytes = "\r\n\x1a";
constexpr std::string_view kDefaultSwitches = "POVRAY -p -a -v +d";
constexpr std::string_view kSceneExtension = ".pov";
constexpr std::string_view kTitleStart = "BANDJOBS: Create batchfiles for running ";
constexpr std::string_view kTitleEnd = ".POV";
constexpr std::string_view kGlueLabel = "Glue Directory = ";
constexpr std::string_view kSceneLabel = "Scenefile Dirctory = ";
constexpr int16_t kTitleRow = 1;
constexpr int16_t kGlueRow = 3;
constexpr int16_t kSceneRow = 4;

constexpr std::array<std::string_view, 6> kUsageLines = {
    "BANDJOBS creates batchfiles for running a POV-Ray script on multiple",
    "computers.",
    "USAGE: BANDJOBS scenefile[.pov] [switches string]",
    "       Default switches are : POVRAY -p -a -v +d0",
    "To specify where to send the output files, SET GLUE=directory.",
    "To specify where to get the data file, SET SCENE=directory.",
};

// Changes a to z only, whatever the locale, so bytes above 127, such as code page letters, pass
// through unchanged.
std::string raiseAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void printLineAt(Console& console, int16_t row, std::string_view text) {
  console.moveCursor(row, 1);
  console.printLine(text);
}

void showUsage(Console& console) {
  int16_t row = 1;
  for (std::string_view line : kUsageLines) printLineAt(console, row++, line);
}

// Only the blank separates the scene name from the switches; several blanks count as one.
void splitCommandLine(const std::string& commandLine, JobSettings& settings) {
  // Expects a trimmed line, as a leading blank would make the scene name empty. "chess +w320
  // +h200" gives the scene "chess" and the switches "+w320 +h200".
  const auto blank = commandLine.find(kBlank);
  if (blank == std::string::npos) {
    settings.sceneName = commandLine;
    settings.switches = kDefaultSwitches;
    return;
  }
  settings.sceneName = commandLine.substr(0, blank);
  // Typed switches replace the defaults entirely, the leading POVRAY included; nothing is merged.
  settings.switches = LowerAscii(TrimSpaces(commandLine.substr(blank + 1)));
}

std::string directoryFrom(const EnvironmentLookup& environment, const char* name) {
  std::string directory = TrimSpaces(environment(name));
  // An empty setting stays empty: a separator alone would mean the root directory, and back() may
  // not be called on an empty string. "C:\GLUE" becomes "C:\GLUE\".
  if (!directory.empty() && directory.back() != kDirectorySeparator) directory += kDirectorySeparator;
  return directory;
}

// The base name is the scene name up to its first "."; a name without one gets the extension.
void completeSceneName(JobSettings& settings) {
  const auto dot = settings.sceneName.find('.');
  if (dot == std::string::npos) {
    // The base name is taken before the extension goes on: "chess" gives the base "chess" and the
    // name "chess.pov".
    settings.sceneBaseName = settings.sceneName;
    settings.sceneName += kSceneExtension;
    return;
  }
  settings.sceneBaseName = settings.sceneName.substr(0, dot);
}

bool breaksLines(const std::string& text) {
  return text.find_first_of(kLineBreakingBytes) != std::string::npos;
}

}  // namespace

Request requestOf(int argc, const char* const* argv) {
  // The options count only when alone and in lower case; "--help" followed by another word is a
  // job. No argument at all is a job too, and readCommandLine then answers it with the usage text.
  if (argc != 2) return Request::Job;
  const std::string_view argument = argv[1];
  if (argument == "--help") return Request::Usage;
  if (argument == "--version") return Request::Version;
  return Request::Job;
}

std::string versionLine() { return std::string("bandjobs ") + bandfarm::kVersion + "\n"; }

std::string commandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += kBlank;
    tail += argv[i];
  }
  // Drops the first carriage return and what follows. Without one, find gives npos, the largest
  // size, and min keeps the whole tail.
  tail.resize(std::min(tail.size(), tail.find(kCarriageReturn)));
  const auto first = tail.find_first_not_of(kBlank);
  return raiseAscii(first == std::string::npos ? std::string() : tail.substr(first));
}

std::optional<JobSettings> readCommandLine(Console& console, std::string_view tail,
                                           const EnvironmentLookup& environment) {
  JobSettings settings;
  // Lower-casing undoes the capitals of commandTail, so scene name and switches end up in lower
  // case; the directories keep the case they have in the environment.
  splitCommandLine(TrimSpaces(LowerAscii(std::string(tail))), settings);
  if (settings.sceneName.empty()) {
    showUsage(console);
    return std::nullopt;
  }
  // Printed before completeSceneName runs, because the title brings its own ".POV"; afterwards
  // "chess" would show as "chess.pov.POV".
  printLineAt(console, kTitleRow,
              std::string(kTitleStart) + settings.sceneName + std::string(kTitleEnd));
  settings.glueDir = directoryFrom(environment, "GLUE");
  settings.sceneDir = directoryFrom(environment, "SCENE");
  printLineAt(console, kGlueRow, std::string(kGlueLabel) + settings.glueDir);
  printLineAt(console, kSceneRow, std::string(kSceneLabel) + settings.sceneDir);
  completeSceneName(settings);
  return settings;
}

std::optional<RunErrorCode> lineBreakingSetting(const JobSettings& settings) {
  // Names are tested before switches, so BadFileName wins when both are bad. sceneBaseName needs
  // no test, being the start of sceneName. commandTail removes only carriage returns, and the
  // directories do not pass through it.
  if (breaksLines(settings.sceneName) || breaksLines(settings.glueDir) ||
      breaksLines(settings.sceneDir)) {
    return RunErrorCode::BadFileName;
  }
  if (breaksLines(settings.switches)) return RunErrorCode::IllegalFunctionCall;
  return std::nullopt;
}

BANDJOBS_OPERATION void refuseLineBreakingSettings(const JobSettings& settings) {
  // Has to be read in this function itself: inside a helper the return address would point here
  // and not at the caller.
  const void* callSite = BANDJOBS_CALL_SITE();
  if (const auto refusal = lineBreakingSetting(settings)) failRun({*refusal}, callSite);
}

}  // namespace bandjobs
