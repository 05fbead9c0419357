/*
 * Judges whether a part's band image and flag count for the present job, from file times, the
 * image's header and size, and the record of a render. currencyLimit gathers the newest time among
 * the inputs, isEarlierRun holds a file against it, and both readFlag and partDoneness go through
 * that test. partDoneness hashes the scene only for a part whose record says rendered, after the
 * cheaper checks have passed. No state is kept here between calls.
 */
#include "bandrun/band_currency.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "bandrun/batch_lines.h"
#include "bandrun/part_run.h"
#include "bandrun/render_command.h"
#include "bandrun/render_record.h"

namespace bandrun {
namespace {

// Compared with its case: a flag that begins with "failed" reads as success.
constexpr std::string_view kFailedWord = "FAILED";

// Only a strictly newer time moves the limit, so of two inputs with equal times the one considered
// first keeps its name. A file without a time changes nothing.
void consider(CurrencyLimit& limit, std::optional<std::int64_t> time, const std::string& name) {
  if (time && *time > limit.notBefore) {
    limit.notBefore = *time;
    limit.newest = name;
  }
}

// FNV-1a, 64 bits: enough to tell an edited scene from the one rendered.
std::string contentHash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : bytes) {
    // Where char is signed, a byte above 127 would be sign-extended without the cast and flip the
    // upper bits of the hash too.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  // 16 hexadecimal digits and the closing null; the leading zeros keep every hash equally long.
  char text[17];
  static_cast<void>(
      std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash)));
  return text;
}

// A render line's switch with a whole number after it (-w64); the last one, as the renderer
// takes it.
std::optional<int> numberSwitch(const PartSteps& steps, char letter) {
  std::optional<int> value;
  // Word 0 is the program. `letter` must be given in lower case, since only the word's letter is
  // lowered.
  for (std::size_t word = 1; word < steps.render.size(); ++word) {
    const std::string& text = steps.render[word];
    if (text.size() < 3 || (text[0] != '-' && text[0] != '+') ||
        std::tolower(static_cast<unsigned char>(text[1])) != letter) {
      continue;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), number);
    // The number must reach the end of the word: -w64 gives 64, while -w64x leaves the value that
    // an earlier switch gave.
    if (error == std::errc{} && end == text.data() + text.size()) value = number;
  }
  return value;
}

// The band that the part's render line asks for, as bandrender cuts it: rows `first` up to
// `end` (from 0) of a picture `width` pixels wide.
struct BandShape {
  int width = 0;
  int first = 0;
  int end = 0;
};

std::optional<BandShape> bandShapeOf(const PartSteps& steps) {
  const std::optional<int> width = numberSwitch(steps, 'w');
  const std::optional<int> first = numberSwitch(steps, 's');
  const std::optional<int> end = numberSwitch(steps, 'e');
  // A width of at least 1 also keeps coversTheBand from dividing by zero. With -w64 -s10 -e20 the
  // band is rows 10 to 19, ten rows.
  if (!width || !first || !end || *width < 1 || *end <= *first) return std::nullopt;
  return BandShape{*width, *first, *end};
}

// Whether the band image's header and size place exactly the part's rows, as bandcat reads
// them: an uncompressed 24-bit image without ID or colour map, its y-origin the first row,
// its width the picture's, whole rows enough for the band and no more.
bool coversTheBand(Host& host, const std::string& band, const BandShape& shape) {
  constexpr std::size_t kHeaderSize = 18;
  constexpr std::uint64_t kBytesPerPixel = 3;
  Result<std::string> read = host.readFileStart(band, kHeaderSize);
  const std::optional<std::uint64_t> size = host.fileSize(band);
  // A file shorter than the header is turned down here, before the header is indexed and its
  // length taken off the size.
  if (failureOf(read) != nullptr || !size || std::get<std::string>(read).size() != kHeaderSize) return false;
  const auto byte = [&read](std::size_t at) {
    return static_cast<unsigned char>(std::get<std::string>(read)[at]);
  };
  // Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
  const auto field = [&byte](std::size_t at) { return byte(at) + 256 * byte(at + 1); };
  constexpr int kTrueColour = 2;
  constexpr int kDepth = 24;
  if (byte(0) != 0 || byte(1) != 0 || byte(2) != kTrueColour || byte(16) != kDepth) return false;
  if (field(10) != shape.first || field(12) != shape.width) return false;
  const std::uint64_t rowBytes = kBytesPerPixel * static_cast<std::uint64_t>(shape.width);
  // The division drops a remainder of less than one row. At width 64 a row takes 192 bytes, so ten
  // rows need 1920 after the header, and up to 191 bytes may follow them.
  return (*size - kHeaderSize) / rowBytes == static_cast<std::uint64_t>(shape.end - shape.first);
}

bool hasExtension(const std::string& name) {
  // A dot before a separator belongs to a directory: old.dir\scene has no extension.
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos;
}

}  // namespace

std::optional<std::string> scenePath(Host& host, const std::string& name) {
  const std::optional<std::string> mapped = host.hostPathOfDosName(name);
  if (!mapped) return std::nullopt;
  const std::string found = host.pathIgnoringCase(*mapped);
  // The name as given wins when it exists. A name with an extension comes back even when no file
  // is there, so a caller learns of the absence when it asks for the time or the content.
  if (host.exists(found) || hasExtension(name)) return found;
  return host.pathIgnoringCase(*mapped + ".pov");
}

CurrencyLimit currencyLimit(Host& host, int part, const PartSteps& steps) {
  CurrencyLimit limit;
  const std::string batchFile = host.pathIgnoringCase(partFileName(part));
  consider(limit, host.modificationTime(batchFile), batchFile);
  if (const std::optional<std::string> scene = renderSwitch(steps, 'i')) {
    if (const std::optional<std::string> path = scenePath(host, *scene)) {
      consider(limit, host.modificationTime(*path), *scene);
    } else {
      // A scene that cannot be looked up does not move the limit; the caller gets its name
      // instead.
      limit.unseenScene = *scene;
    }
  }
  if (const std::optional<RenderRecord> render = readRenderRecord(host, part)) {
    // Considered last and without a name, so an empty `newest` beside a time above 0 points to the
    // render's start.
    consider(limit, render->start, "");
  }
  return limit;
}

bool isEarlierRun(Host& host, const std::string& path, const CurrencyLimit& limit) {
  const std::optional<std::int64_t> time = host.modificationTime(path);
  // A file of exactly the limit's time is current. An absent one is not "earlier", so callers
  // check for absence first.
  return time && *time < limit.notBefore;
}

FlagReading readFlag(Host& host, const std::string& path, const CurrencyLimit& limit) {
  if (!host.exists(path)) return {FlagState::missing, ""};
  // The time is tested before the text: an old flag that says FAILED is reported as earlier, not
  // as failed.
  if (isEarlierRun(host, path, limit)) return {FlagState::earlier, ""};
  // A flag is a line or two; more is no flag of a failure.
  constexpr std::size_t kFlagBytes = 4096;
  Result<std::string> text = host.readFileStart(path, kFlagBytes);
  if (failureOf(text) != nullptr) return {FlagState::succeeded, ""};
  if (std::optional<std::string> cause = failureOfFlag(std::get<std::string>(text))) {
    return {FlagState::failed, *cause};
  }
  return {FlagState::succeeded, ""};
}

std::string failedFlagText(const std::string& cause) {
  return std::string(kFailedWord) + " " + cause;
}

std::optional<std::string> failureOfFlag(std::string_view text) {
  // Only the first line counts, and runs of blanks shrink to one. FAILED alone gives an empty
  // cause, which is still a failure, unlike nullopt.
  const std::vector<std::string> words = splitAtBlanks(text.substr(0, text.find_first_of("\r\n")));
  if (words.empty() || words.front() != kFailedWord) return std::nullopt;
  std::string cause;
  for (std::size_t word = 1; word < words.size(); ++word) {
    cause += (cause.empty() ? "" : " ") + words[word];
  }
  return cause;
}

Fingerprint fingerprintOf(Host& host, const PartSteps& steps) {
  Fingerprint fingerprint;
  for (const std::string& word : steps.render) {
    fingerprint.line += (fingerprint.line.empty() ? "" : " ") + word;
  }
  if (const std::optional<std::string> scene = renderSwitch(steps, 'i')) {
    if (const std::optional<std::string> path = scenePath(host, *scene)) {
      Result<std::string> content = host.readFile(*path);
      // An unmapped or unreadable scene leaves the hash empty; two such fingerprints then differ
      // only by line or renderer.
      if (failureOf(content) == nullptr) fingerprint.scene = contentHash(std::get<std::string>(content));
    }
  }
  fingerprint.renderer = host.programIdentity(kRendererProgram).value_or("");
  return fingerprint;
}

// The first check that fails decides the answer. The band's name and rows come from the render
// line, so without them there is nothing to look for.
PartDoneness partDoneness(Host& host, int part, const PartSteps& steps) {
  PartDoneness doneness;
  const std::optional<std::string> bandName = renderSwitch(steps, 'o');
  const std::optional<BandShape> shape = bandShapeOf(steps);
  const std::optional<std::string> mapped =
      bandName ? host.hostPathOfDosName(*bandName) : std::nullopt;
  if (!mapped || !shape) return {.notDone = NotDone::noBandName};
  const std::string band = host.pathIgnoringCase(*mapped);
  const std::optional<std::int64_t> time = host.modificationTime(band);
  if (!time) return {.notDone = NotDone::noBand};
  if (!coversTheBand(host, band, *shape)) return {.notDone = NotDone::otherRows};
  doneness.limit = currencyLimit(host, part, steps);
  if (isEarlierRun(host, band, doneness.limit)) {
    doneness.notDone = NotDone::earlier;
    return doneness;
  }
  // Without a record, the band's shape and time alone decide. With one, even a current band is
  // refused if its render did not end well or its inputs have changed.
  if (const std::optional<RenderRecord> render = readRenderRecord(host, part)) {
    if (render->state != kRenderedState) return {.notDone = NotDone::renderUnended};
    if (render->fingerprint != fingerprintOf(host, steps)) {
      return {.notDone = NotDone::otherFingerprint};
    }
  }
  doneness.bandTime = *time;
  return doneness;
}

}  // namespace bandrun
