#include "bandjobs/part_batch_files.h"

#include <string>

#include "bandjobs/band_plan.h"
#include "bandjobs/glue_batch_file.h"
#include "bandjobs/text_functions.h"
#include "bandjobs/text_output.h"

namespace bandjobs {
namespace {

constexpr std::string_view kFlagFileLine = "echo Done. > TGA#DONE.FLG";

// Width, height and scene file: the same in every render line.
std::string sharedRenderItems(const JobSettings& settings) {
  return " -w" + IntText(settings.width) + " -h" + IntText(settings.height) + " -i" +
         settings.sceneDir + settings.sceneName;
}

std::string renderLine(const JobSettings& settings, const std::string& sharedItems,
                       const Band& band) {
  return settings.switches + sharedItems + " -o" + settings.glueDir + "part" +
         IntText(band.partNumber) + ".tga" + " -s" + IntText(band.startRow) + " -e" +
         IntText(band.endRow);
}

void writeGlueCall(const JobSettings& settings) {
  if (!settings.glueDir.empty()) {
    // Without its last character, the backslash: CD does not take a trailing one.
    writeLine("CD " + settings.glueDir.substr(0, settings.glueDir.size() - 1));
  }
  writeLine("call " + settings.glueDir + std::string(kGlueBatchFileName));
}

}  // namespace

void writePartBatchFiles(const JobSettings& settings, Console& console) {
  const std::string sharedItems = sharedRenderItems(settings);
  for (const Band& band : bandPlan(settings.height, settings.partCount)) {
    const std::string fileName = "part" + IntText(band.partNumber) + ".bat";
    console.printLine("Writing " + fileName);
    closeOutput();
    openOutput(fileName);
    writeLine("rem " + fileName);
    writeLine(renderLine(settings, sharedItems, band));
    writeTemplateLine(kFlagFileLine, band.partNumber);
    // Only the last part calls the glue batch file, also when an earlier band already ends
    // at the last row: the glue batch file must run once.
    if (band.partNumber == settings.partCount) writeGlueCall(settings);
  }
}

}  // namespace bandjobs
