#include "bandrun/render_command.h"

#include <gtest/gtest.h>

#include "memory_machine.h"

namespace bandrun {
namespace {

using Words = std::vector<std::string>;

PartSteps stepsOf(const std::string& renderLine) {
  const BatchLine line = readBatchLine(renderLine);
  PartSteps steps;
  steps.render = line.words;
  steps.renderer = line.renderer;
  return steps;
}

// The program of a render line is a DOS name like every other name of the job; POV-Ray named
// anywhere is the DOS renderer, run through the bandrender that comes with bandrun.
TEST(RenderArguments, TheProgramsNameIsMappedLikeEveryOtherName) {
  testing::MemoryHost host;
  host.drives['C'] = "/dos/c";
  host.executables = {"/opt/bandfarm/bandrender", "/dos/c/tools/bandrender"};
  const struct {
    const char* line;
    Words started;
  } kLines[] = {
      {"POVRAY -w4 -ia.pov", {"/opt/bandfarm/bandrender", "povray", "-w4", "-ia.pov"}},
      {R"(c:\povray\povray -w4)", {"/opt/bandfarm/bandrender", "povray", "-w4"}},
      {R"(..\pov\POVRAY.EXE -w4)", {"/opt/bandfarm/bandrender", "povray", "-w4"}},
      {"bandrender povray -w4", {"/opt/bandfarm/bandrender", "povray", "-w4"}},
      {R"(..\bin\bandrender povray -w4)", {"../bin/bandrender", "povray", "-w4"}},
      {R"(c:\tools\bandrender.exe povray -w4)", {"/dos/c/tools/bandrender", "povray", "-w4"}},
      {R"(c:\other\bandrender.exe povray)", {"/dos/c/other/bandrender.exe", "povray"}},
      {R"(d:\bandrender povray)", {R"(d:\bandrender)", "povray"}},
  };
  for (const auto& line : kLines) {
    EXPECT_EQ(renderArguments(stepsOf(line.line), host), line.started) << line.line;
  }
}

}  // namespace
}  // namespace bandrun
