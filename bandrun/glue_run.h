// The glue batch file as bandrun carries it out where it lies: the wait for every flag file,
// bandcat, the process hook, and the removal of the flag files.
#pragma once

#include <optional>
#include <string>

#include "bandrun/batch_files.h"
#include "bandrun/machine.h"

namespace bandrun {

inline constexpr char kGlueFileName[] = "glue.bat";
inline constexpr char kBandcatProgram[] = "bandcat";

// The hook: the first of these executables in the glue directory, the counterpart of
// process.bat.
inline constexpr const char* kHookNames[] = {"process", "process.sh"};

// Reads and checks the glue batch file `glueFile`, its name's case ignored.
Result<GlueSteps> readGlue(Machine& machine, const std::string& glueFile);

// What follows the wait: bandcat, the hook, the removal of the flag files.
Outcome glueBands(Machine& machine, const GlueSteps& steps);

// A name of the bandcat line as bandcat completes it: ".TGA" added to a name without a dot.
std::string bandcatFileName(const std::string& name);

// The picture that the bandcat line makes.
std::string pictureName(const GlueSteps& steps);

// Part N's band image as the bandcat line names it (the Nth band, completed); nothing when the
// line names fewer bands.
std::optional<std::string> bandOfPart(const GlueSteps& steps, int part);

// `glueFile` is read in the current directory, which is the glue directory; without a
// timeout the wait has no end.
Outcome runGlue(Machine& machine, const std::string& glueFile, std::optional<int> timeoutSeconds);

}  // namespace bandrun
