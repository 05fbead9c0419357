/*
 * Writes the batch file that waits for the parts, joins their images and cleans up. pictureName
 * settles the name that both the concatenator and process.bat receive. The helpers write to
 * whatever text output is open, so they may run only between openOutput and the last closeOutput.
 */
#include "bandjobs/glue_batch_file.h"

#include "common/dos_names.h"
#include "bandjobs/text_output.h"

namespace bandjobs {
namespace {

constexpr std::string_view kFallbackPictureName = "scene";
constexpr std::string_view kWaitLine = "if not exist tga#done.flg goto WAIT";
constexpr std::string_view kBandImageName = " part#.tga";

void writeWaitLoop(int16_t partCount) {
  writeLine("@echo off");
  writeLine(":WAIT");
  writeLine("echo Waiting for all parts to finish...");
  // One missing flag sends the batch back to WAIT, so it gets past these lines only after a pass
  // that finds them all. A count of 0 or less writes no test and the batch does not wait.
  for (int partNumber = 1; partNumber <= partCount; ++partNumber) {
    writeTemplateLine(kWaitLine, static_cast<int16_t>(partNumber));
  }
}

// One line however many parts: the names are appended without line ends.
void writeConcatenatorLine(const std::string& picture, int16_t partCount) {
  writeText("if exist bandcat.exe bandcat " + picture);
  for (int partNumber = 1; partNumber <= partCount; ++partNumber) {
    writeTemplateText(kBandImageName, static_cast<int16_t>(partNumber));
  }
  writeLine("");
}

}  // namespace

std::string pictureName(const JobSettings& settings) {
  if (!settings.sceneBaseName.empty()) return settings.sceneBaseName;
  // A scene such as "..\demo.pov" has an empty base name; cut behind its last separator and at the
  // first ".", it gives "demo".
  const std::size_t lastSeparator = settings.sceneName.find_last_of(bandfarm::kDirectorySeparators);
  const std::string ownName = lastSeparator == std::string::npos
                                  ? settings.sceneName
                                  : settings.sceneName.substr(lastSeparator + 1);
  const std::string stem = ownName.substr(0, ownName.find('.'));
  return stem.empty() ? std::string(kFallbackPictureName) : stem;
}

void writeGlueBatchFile(const JobSettings& settings, Console& console) {
  // Plain joining works because glueDir is empty or ends in its separator.
  const std::string fileName = settings.glueDir + std::string(kGlueBatchFileName);
  const std::string picture = pictureName(settings);
  console.printLine("Writing " + fileName);
  closeOutput();
  openOutput(fileName);
  writeWaitLoop(settings.partCount);
  writeConcatenatorLine(picture, settings.partCount);
  writeLine("if exist process.bat call process.bat " + picture);
  // "?" stands for one character, which covers part numbers up to the dialog's maximum of 9.
  writeLine("del tga?done.flg");
  if (!settings.glueDir.empty()) writeLine("cd..");
  writeLine("beep");
  writeLine("exit");
  closeOutput();
}

}  // namespace bandjobs
