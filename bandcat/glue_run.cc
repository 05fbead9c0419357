#include "bandcat/glue_run.h"

#include <new>
#include <vector>

#include "bandcat/band_copy.h"
#include "bandcat/file_names.h"
#include "bandcat/memory_reserve.h"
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

std::int64_t pictureBytes(const CanvasHeader& header) {
  return std::int64_t{kHeaderSize} +
         std::int64_t{kBytesPerPixel} * header.width * header.height;
}

struct GlueEnd {
  Failure failure;
  bool incomplete = false;
};

// After the last band: one warning per run of rows that no band image wrote.
bool warnOfMissingRows(const RowCoverage& coverage, int height, Console& console) {
  const std::vector<RowGap> gaps = coverage.gaps(height);
  for (const RowGap& gap : gaps) {
    console.print(messages::rowsFromNoBand(gap.first, gap.last, gap.after));
  }
  return !gaps.empty();
}

// Every failure returns its message; the unfinished canvas goes with `canvasFile`.
GlueEnd glue(const CommandLine& line, FileSystem& files, Console& console) {
  std::string firstName;
  std::unique_ptr<BandImage> first = openInput(line.inputs.front(), files, firstName);
  if (!first) return {messages::couldNotOpenFirst(line.firstInputAsTyped)};

  const std::string outputName = addDefaultExtension(line.outputName);
  const std::unique_ptr<CanvasFile> canvasFile = files.createCanvas(outputName);
  if (!canvasFile) return {messages::couldNotCreate(outputName)};
  console.print(messages::creatingOutput(outputName));

  const std::optional<TgaHeader> header = readHeader(*first);
  first.reset();
  if (!header) return {messages::couldNotRead(firstName)};
  if (Failure refused = checkFirstBand(firstName, *header)) return {refused};
  const CanvasHeader canvasHeader = copyHeader(*header);
  if (!canvasFile->writeAt(0, canvasHeader.bytes)) return {messages::couldNotWrite(outputName)};
  console.print(messages::resolution(canvasHeader.width, canvasHeader.height));

  std::vector<std::byte> rowBuffer(bandRowBytes(canvasHeader.width));
  CanvasWindow window(*canvasFile, windowSizeFor(pictureBytes(canvasHeader)));
  RowCoverage coverage;
  Canvas canvas{*canvasFile,         window,   outputName, canvasHeader.width,
                canvasHeader.height, rowBuffer, coverage};
  if (Failure failed = writeBlackCanvas(canvas)) return {failed};

  for (const InputName& input : line.inputs) {
    if (Failure failed = copyBand(input, files, canvas, console)) return {failed};
  }
  const bool incomplete = warnOfMissingRows(coverage, canvas.height, console);
  if (!window.flush()) return {messages::couldNotWrite(outputName)};
  // A run whose messages were lost (a closed pipe, a full disk) must not pass for a success.
  if (!console.flush()) return {messages::consoleLost()};
  const FinishOutcome finished = canvasFile->finish();
  if (finished == FinishOutcome::writeFailed) return {messages::couldNotWrite(outputName)};
  if (finished == FinishOutcome::nameRefused) return {messages::couldNotCreate(outputName)};
  return {std::nullopt, incomplete};
}

// "--help" or "--version" alone, as this platform's users type them: no output name.
bool asksFor(std::span<const std::string> arguments, const char* option) {
  return arguments.size() == 2 && arguments[1] == option;
}

int glueAndReport(std::span<const std::string> arguments, FileSystem& files, Console& console) {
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
  const GlueEnd end = glue(*line, files, console);
  if (end.failure) {
    console.print(*end.failure);
    return kExitFailed;
  }
  return end.incomplete ? kExitIncomplete : kExitComplete;
}

// Any allocation may fail, the row buffer's as well as a message's: the unfinished picture has
// gone with the unwinding, and this message needs no memory.
int reportNoMemory(Console& console) {
  console.print(messages::kCouldNotAllocate);
  return kExitFailed;
}

}  // namespace

int runGlue(std::span<const std::string> arguments, FileSystem& files, Console& console) {
  try {
    return glueAndReport(arguments, files, console);
  } catch (const std::bad_alloc&) {
    return reportNoMemory(console);
  }
}

int runGlue(std::span<char* const> arguments, FileSystem& files, Console& console) {
  if (!keepMemoryReserve()) return reportNoMemory(console);
  try {
    const std::vector<std::string> copied(arguments.begin(), arguments.end());
    return runGlue(copied, files, console);
  } catch (const std::bad_alloc&) {
    return reportNoMemory(console);
  }
}

}  // namespace bandcat
