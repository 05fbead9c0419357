/*
 * Turns the text of a part or glue batch file into steps, or into a failure that names the first
 * line out of place. linesOf cuts and numbers the lines, readBatchLine gives each a kind, and
 * takePartLine or takeGlueLine stores its words and asks StepOrder whether it may stand there.
 * Words are stored before that answer, but a refusal makes the reader return the failure and drop
 * the steps.
 */
#include "bandrun/batch_files.h"

#include <cctype>

#include "bandrun/messages.h"

namespace bandrun {
namespace {

// `text` points into the text given to linesOf, which must outlive it.
struct NumberedLine {
  int number = 0;
  std::string_view text;
};

constexpr char kEndOfFile = '\x1a';  // Ctrl-Z: COMMAND.COM reads no further

// Lines end in CR LF as bandjobs writes them; a line end of LF alone (a file saved on Linux)
// and a last line without one are read too.
std::vector<NumberedLine> linesOf(std::string_view text) {
  // Without the mark, find returns npos and the whole text stays.
  text = text.substr(0, text.find(kEndOfFile));
  std::vector<NumberedLine> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({++number, line});
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

// The steps of each file come in a fixed order; a step may not come back once a later one has
// come (a second render line, a flag before the render).
class StepOrder {
 public:
  bool admit(int stage, bool repeatable) {
    // Stages may be skipped but not gone back to: after 1 and 3, stage 2 is refused, and a second
    // 3 passes only if repeatable.
    if (stage < stage_ || (stage == stage_ && !repeatable)) return false;
    stage_ = stage;
    return true;
  }

 private:
  // Below the first stage, which is 1, so any stage can open a file.
  int stage_ = 0;
};

// The values are the order in which the lines must come; moving a name changes which files are
// accepted.
enum PartStage { partRender = 1, partFlag, partChangeDirectory, partCall };

bool takePartLine(const BatchLine& line, StepOrder& order, PartSteps& steps) {
  switch (line.kind) {
    case LineKind::nothing:
    case LineKind::message:
      return true;
    case LineKind::render:
      steps.render = line.words;
      steps.renderer = line.renderer;
      return order.admit(partRender, false);
    case LineKind::flag:
      // For a flag line readBatchLine puts the file's name first and the text second.
      steps.flagName = line.words[0];
      steps.flagText = line.words[1];
      return order.admit(partFlag, false);
    case LineKind::changeDirectory:
      steps.glueDirectory = line.words[0];
      return order.admit(partChangeDirectory, false);
    case LineKind::callGlue:
      steps.glueFile = line.words[0];
      return order.admit(partCall, false);
    default:
      return false;
  }
}

enum GlueStage { glueWait = 1, glueConcatenate, glueHook, glueRemove, glueLeave, glueBeep };

bool takeGlueLine(const BatchLine& line, StepOrder& order, GlueSteps& steps) {
  switch (line.kind) {
    case LineKind::nothing:
      return true;
    case LineKind::message:
      // The first message with text before the wait lines is kept. Later ones are accepted and
      // dropped.
      if (steps.flagNames.empty() && steps.waitMessage.empty()) steps.waitMessage = line.words[0];
      return true;
    case LineKind::waitForFlag:
      steps.flagNames.push_back(line.words[0]);
      return order.admit(glueWait, true);
    case LineKind::concatenate:
      steps.bandcatArguments = line.words;
      return order.admit(glueConcatenate, false);
    case LineKind::processHook:
      steps.hookArguments = line.words;
      return order.admit(glueHook, false);
    case LineKind::removeFiles:
      steps.removePatterns.push_back(line.words[0]);
      // Repeatable, since each del line carries one pattern.
      return order.admit(glueRemove, true);
    case LineKind::changeDirectory:
      // Only the way back up after the work: it matters to the caller of glue.bat alone.
      return line.words[0] == ".." && order.admit(glueLeave, false);
    case LineKind::beep:
      return order.admit(glueBeep, false);
    default:
      return false;
  }
}

}  // namespace

Result<PartSteps> readPartFile(const std::string& fileName, std::string_view text) {
  PartSteps steps;
  StepOrder order;
  for (const NumberedLine& numbered : linesOf(text)) {
    if (!takePartLine(readBatchLine(numbered.text), order, steps)) {
      return Failure{kExitFailed, messages::refusedLine(fileName, numbered.number, numbered.text,
                                                        messages::BatchFile::part)};
    }
  }
  // Only the render and flag lines are required; the two glue steps stay empty in a part file
  // without them.
  if (steps.render.empty()) return Failure{kExitFailed, messages::noRenderLine(fileName)};
  if (steps.flagName.empty()) return Failure{kExitFailed, messages::noFlagLine(fileName)};
  return steps;
}

Result<GlueSteps> readGlueFile(const std::string& fileName, std::string_view text) {
  GlueSteps steps;
  StepOrder order;
  // Tracked apart from the arguments, because a bandcat line without arguments leaves that list
  // empty too.
  bool concatenates = false;
  for (const NumberedLine& numbered : linesOf(text)) {
    // Exit must be caught before takeGlueLine, which would refuse it. Lines after it are not
    // checked at all.
    const BatchLine line = readBatchLine(numbered.text);
    // DOS reads no further than exit.
    if (line.kind == LineKind::exit) break;
    if (!takeGlueLine(line, order, steps)) {
      return Failure{kExitFailed, messages::refusedLine(fileName, numbered.number, numbered.text,
                                                        messages::BatchFile::glue)};
    }
    concatenates = concatenates || line.kind == LineKind::concatenate;
  }
  if (!concatenates) return Failure{kExitFailed, messages::noBandcatLine(fileName)};
  return steps;
}

int partOfFlag(std::string_view flagName) {
  constexpr std::string_view kPrefix = "tga";
  constexpr std::string_view kSuffix = "done.flg";
  // One digit only: TGA3DONE.FLG has 3 + 1 + 8 = 12 characters and gives 3, while TGA10DONE.FLG
  // has 13 and gives 0.
  if (flagName.size() != kPrefix.size() + 1 + kSuffix.size()) return 0;
  const char digit = flagName[kPrefix.size()];
  if (!sameDosName(flagName.substr(0, kPrefix.size()), kPrefix) ||
      !sameDosName(flagName.substr(kPrefix.size() + 1), kSuffix) ||
      std::isdigit(static_cast<unsigned char>(digit)) == 0) {
    return 0;
  }
  return digit - '0';
}

}  // namespace bandrun
