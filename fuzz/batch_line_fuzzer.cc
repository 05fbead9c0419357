// bandrun's batch-line grammar under any bytes: a line reads as one kind with the words that
// kind promises, the same with blanks around it; a whole file is either refused with a
// one-line message that names it, short however long the line, or gives the steps that
// bandrun needs to carry it out.
//
// Input: a flags byte (bit 0: read the rest as a glue batch file, else as a part batch file),
// then the file's bytes; every line of it is also read on its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bandrun/batch_files.h"
#include "bandrun/batch_lines.h"

namespace {

using namespace bandrun;

void require(bool condition) {
  if (!condition) std::abort();
}

bool hasBlank(std::string_view word) { return word.find_first_of(" \t") != std::string_view::npos; }

std::size_t wordsOf(LineKind kind) {
  switch (kind) {
    case LineKind::message:
    case LineKind::changeDirectory:
    case LineKind::removeFiles:
      return 1;
    case LineKind::flag:
    case LineKind::waitForFlag:
      return 2;
    case LineKind::nothing:
    case LineKind::beep:
    case LineKind::exit:
    case LineKind::unknown:
      return 0;
    case LineKind::render:
    case LineKind::callGlue:
    case LineKind::concatenate:
    case LineKind::processHook:
      break;
  }
  return SIZE_MAX;  // any number
}

void checkLine(std::string_view text) {
  const BatchLine line = readBatchLine(text);
  const std::size_t expected = wordsOf(line.kind);
  if (expected != SIZE_MAX) require(line.words.size() == expected);
  require((line.kind == LineKind::render) == (line.renderer != Renderer::none));
  if (line.kind == LineKind::render || line.kind == LineKind::callGlue) {
    require(!line.words.empty());
    for (const std::string& word : line.words) require(!word.empty() && !hasBlank(word));
  }
  if (line.kind == LineKind::flag || line.kind == LineKind::waitForFlag) {
    require(!line.words[0].empty() && !hasBlank(line.words[0]));
  }
  // Blanks around a line change nothing.
  const BatchLine padded = readBatchLine(" \t" + std::string(text) + "\t ");
  require(padded.kind == line.kind && padded.words == line.words &&
          padded.renderer == line.renderer);
}

void checkRefusal(const Failure& failure, const std::string& fileName) {
  constexpr std::size_t kLongestRefusal = 300;  // the line is cut at 100 characters
  require(failure.status == kExitFailed);
  require(failure.message.starts_with("bandrun: " + fileName));
  require(failure.message.ends_with("\n"));
  require(failure.message.size() <= kLongestRefusal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool glue = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    checkLine(text.substr(start, end - start));
    start = end + 1;
  }
  if (glue) {
    const Result<GlueSteps> read = readGlueFile("glue.bat", text);
    if (const Failure* failed = failureOf(read)) {
      checkRefusal(*failed, "glue.bat");
    }
  } else {
    const Result<PartSteps> read = readPartFile("part1.bat", text);
    if (const Failure* failed = failureOf(read)) {
      checkRefusal(*failed, "part1.bat");
    } else {
      const auto& steps = std::get<PartSteps>(read);
      require(!steps.render.empty() && steps.renderer != Renderer::none);
      require(!steps.flagName.empty());
    }
  }
  return 0;
}
