// The lines of the part and glue batch files, as bandjobs writes them, read one at a time into
// what bandrun does for them. Pure: no file, no process, no platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bandrun {

enum class LineKind {
  nothing,          // an empty line, "rem ...", "@echo off", a label: nothing to do
  message,          // "echo TEXT": a text for the screen
  render,           // the renderer and its switches; words: the line split at blanks
  flag,             // "echo TEXT > NAME"; words: {NAME, TEXT}
  changeDirectory,  // "CD DIR", "cd.."; words: {DIR} (empty: DOS only shows the directory)
  callGlue,         // "call NAME ..."; words: {NAME, ARGUMENTS...}
  waitForFlag,      // "if not exist NAME goto LABEL"; words: {NAME, LABEL}
  concatenate,      // "if exist bandcat.exe bandcat ..."; words: bandcat's arguments
  processHook,      // "if exist process.bat call process.bat ..."; words: the hook's arguments
  removeFiles,      // "del PATTERN", with DOS's "?" and "*"; words: {PATTERN}
  beep,             // a program of the user's machine, outside the job: nothing here
  exit,             // the end of the batch file
  unknown,          // anything else: the file is refused
};

// How a render line names its renderer.
enum class Renderer {
  none,        // not a render line
  dos,         // POVRAY (any case, any directory): run through bandrender
  bandrender,  // already through bandrender: run as it stands
};

struct BatchLine {
  LineKind kind = LineKind::unknown;
  std::vector<std::string> words;
  Renderer renderer = Renderer::none;
};

// The line without its line end.
BatchLine readBatchLine(std::string_view text);

// The line split at blanks (spaces and tabs), runs of blanks counting as one.
std::vector<std::string> splitAtBlanks(std::string_view text);

// Whether two names are the same for DOS: ASCII letters compared without their case.
bool sameDosName(std::string_view left, std::string_view right);

// Whether `name` matches a DOS wildcard pattern ("?" one character, "*" any run), case ignored.
bool matchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace bandrun
