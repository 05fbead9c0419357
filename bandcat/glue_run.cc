#include "bandcat/glue_run.h"

#include <new>
#include <vector>

#include "bandcat/band_copy.h"
#include "bandcat/file_names.h"
#include "bandcat/messages.h"
#include "bandcat/tga_header.h"

namespace bandcat {
namespace {

constexpr char kProgramName[] = "bandcat";

// Only the first band image sizes the canvas, so only its size must make a picture.
Failure checkFirstBand(const std::string& inputName, const TgaHeader& header) {
  const HeaderCheck format = checkTrueColour(header);
  if (format.fault != HeaderFault::none) return messages::notTrueColour(inputName, format);
  const BandHeader band = readBandHeader(header);
  if (band.width < 1) return messages::widthBelowOne(inputName, band.width);
  if (band.height < 1) return messages::heightBelowOne(inputName, band.height);
  return std::nullopt;
}

// Every failure returns its message; the unfinished canvas goes with `canvasFile`.
Failure glue(const CommandLine& line, FileSystem& files, Console& console) {
  const std::string& firstName = line.inputNames.front();
  std::unique_ptr<BandImage> first = files.openBand(firstName);
  if (!first) return messages::couldNotOpenFirst(line.firstInputAsTyped);

  const std::string outputName = addDefaultExtension(line.outputName);
  const std::unique_ptr<CanvasFile> canvasFile = files.createCanvas(outputName);
  if (!canvasFile) return messages::couldNotCreate(outputName);
  console.print(messages::creatingOutput(outputName));

  const std::optional<TgaHeader> header = readHeader(*first);
  first.reset();
  if (!header) return messages::couldNotRead(firstName);
  if (Failure refused = checkFirstBand(firstName, *header)) return refused;
  const CanvasHeader canvasHeader = copyHeader(*header);
  if (!canvasFile->write(canvasHeader.bytes)) return messages::couldNotWrite(outputName);
  console.print(messages::resolution(canvasHeader.width, canvasHeader.height));

  std::vector<std::byte> rowBuffer;
  try {
    rowBuffer.resize(bandRowBytes(canvasHeader.width));
  } catch (const std::bad_alloc&) {
    return messages::couldNotAllocate();
  }
  Canvas canvas{*canvasFile, outputName, canvasHeader.width, canvasHeader.height, rowBuffer};
  if (Failure failed = writeBlackCanvas(canvas)) return failed;

  for (const std::string& inputName : line.inputNames) {
    if (Failure failed = copyBand(inputName, files, canvas, console)) return failed;
  }
  // A run whose messages were lost (a closed pipe, a full disk) must not pass for a success.
  if (!console.flush()) return messages::consoleLost();
  const FinishOutcome finished = canvasFile->finish();
  if (finished == FinishOutcome::writeFailed) return messages::couldNotWrite(outputName);
  if (finished == FinishOutcome::nameRefused) return messages::couldNotCreate(outputName);
  return std::nullopt;
}

// "--help" or "--version" alone, as this platform's users type them: no output name.
bool asksFor(std::span<const std::string> arguments, const char* option) {
  return arguments.size() == 2 && arguments[1] == option;
}

}  // namespace

int runGlue(std::span<const std::string> arguments, FileSystem& files, Console& console) {
  if (asksFor(arguments, "--version")) {
    console.print(messages::version());
    return console.flush() ? kExitComplete : kExitFailed;
  }
  console.print(messages::banner());
  if (asksFor(arguments, "--help")) {
    console.print(messages::usage(arguments.front()));
    return console.flush() ? kExitComplete : kExitFailed;
  }
  const std::optional<CommandLine> line =
      readCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
  if (!line) {
    console.print(messages::usage(arguments.empty() ? kProgramName : arguments.front()));
    return kExitFailed;
  }
  if (const Failure failed = glue(*line, files, console)) {
    console.print(*failed);
    return kExitFailed;
  }
  return kExitComplete;
}

}  // namespace bandcat
