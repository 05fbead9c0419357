// A whole glue run on band images of any content and length, in memory on a small disk: the
// run either fails with status 1 and leaves no picture, or ends with a picture of exactly
// 18 + 3 x width x height bytes, with the first band image's header (y-origin 0) and every
// band row at its own canvas row: status 0 when every canvas row came from a band, else 2
// with a warning.
//
// Input: an options byte, then the band images part1.tga, part2.tga, ... separated by
// kSeparator. Options: bit 0, the disk cannot reserve space (black rows are written); bit 1, a
// missing band image is named last; bit 2, reading the last band image fails at byte
// 5 x (options >> 4); bit 3, standard output refuses the messages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bandcat/glue_run.h"
#include "bandcat/host_files.h"
#include "bandcat/tga_header.h"
#include "tests/bandcat/memory_files.h"

namespace {

using namespace bandcat;
using testing::Bytes;

constexpr std::string_view kSeparator = "|BAND|";
constexpr std::int64_t kDiskCapacity = 1 << 20;
constexpr std::size_t kMaxBands = 20;
constexpr std::uint8_t kCannotReserve = 1;
constexpr std::uint8_t kMissingBandLast = 2;
constexpr std::uint8_t kLastBandReadFails = 4;
constexpr std::uint8_t kConsoleRefuses = 8;
constexpr int kReadErrorShift = 4;
constexpr std::size_t kReadErrorStep = 5;
constexpr std::size_t kYOrigin = 10;
constexpr std::size_t kWidth = 12;
constexpr std::size_t kHeight = 14;
const std::string kOutputName = "pic.TGA";

void require(bool condition) {
  if (!condition) std::abort();
}

// A canvas on a disk of kDiskCapacity bytes: what does not fit fails, as on a full disk.
class SmallDiskCanvas : public CanvasFile {
 public:
  explicit SmallDiskCanvas(std::unique_ptr<CanvasFile> inner) : inner_(std::move(inner)) {}

  ReserveOutcome reserveZeroed(std::int64_t offset, std::int64_t length) override {
    require(offset >= 0 && length >= 0);
    if (offset + length > kDiskCapacity) return ReserveOutcome::failed;
    return inner_->reserveZeroed(offset, length);
  }
  bool writeAt(std::int64_t offset, std::span<const std::byte> bytes) override {
    require(offset >= 0);
    const auto length = static_cast<std::int64_t>(bytes.size());
    return offset + length <= kDiskCapacity && inner_->writeAt(offset, bytes);
  }
  FinishOutcome finish() override { return inner_->finish(); }

 private:
  std::unique_ptr<CanvasFile> inner_;
};

class SmallDisk : public FileSystem {
 public:
  explicit SmallDisk(testing::MemoryFileSystem& files) : files_(files) {}
  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    return files_.openBand(name);
  }
  std::string nameIgnoringCase(const std::string& name) override {
    return files_.nameIgnoringCase(name);
  }
  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    std::unique_ptr<CanvasFile> inner = files_.createCanvas(outputName);
    if (!inner) return nullptr;
    return std::make_unique<SmallDiskCanvas>(std::move(inner));
  }

 private:
  testing::MemoryFileSystem& files_;
};

std::vector<Bytes> splitBands(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Bytes> bands;
  std::size_t from = 0;
  while (bands.size() < kMaxBands) {
    const std::size_t to = std::min(input.find(kSeparator, from), input.size());
    const auto* begin = reinterpret_cast<const std::byte*>(input.data() + from);
    bands.emplace_back(begin, begin + (to - from));
    if (to == input.size()) break;
    from = to + kSeparator.size();
  }
  return bands;
}

int field16(const Bytes& band, std::size_t offset) {
  const auto low = std::to_integer<int>(band[offset]);
  const auto high = std::to_integer<int>(band[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

// The picture that a run must leave, built from the band images alone, and whether every row
// of it came from a band.
Bytes expectedPicture(const std::vector<Bytes>& bands, bool& everyRow) {
  const Bytes& first = bands.front();
  const auto canvasRowBytes = static_cast<std::size_t>(field16(first, kWidth)) * kBytesPerPixel;
  const auto canvasHeight = static_cast<std::size_t>(field16(first, kHeight));
  Bytes picture(kHeaderSize + canvasRowBytes * canvasHeight);
  std::vector<bool> written(canvasHeight);
  std::ranges::copy(std::span(first).first(kHeaderSize), picture.begin());
  picture[kYOrigin] = picture[kYOrigin + 1] = std::byte{0};
  for (const Bytes& band : bands) {
    const int start = field16(band, kYOrigin);
    const auto rowBytes = static_cast<std::size_t>(std::max(field16(band, kWidth), 0)) *
                          kBytesPerPixel;
    for (int row = start; row < field16(band, kHeight); ++row) {
      const std::size_t from = kHeaderSize + static_cast<std::size_t>(row - start) * rowBytes;
      if (from + rowBytes > band.size()) break;
      if (row < 0) continue;
      const std::size_t to = kHeaderSize + static_cast<std::size_t>(row) * canvasRowBytes;
      std::ranges::copy(std::span(band).subspan(from, rowBytes),
                        std::span(picture).subspan(to).begin());
      if (rowBytes > 0) written[static_cast<std::size_t>(row)] = true;
    }
  }
  everyRow = std::ranges::all_of(written, [](bool row) { return row; });
  return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::vector<Bytes> bands = splitBands(data + 1, size - 1);

  testing::MemoryFileSystem files;
  std::vector<std::string> arguments = {"bandcat", "pic"};
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const std::string name = "part" + std::to_string(i + 1) + ".tga";
    files.bands[name] = bands[i];
    arguments.push_back(name);
  }
  if ((options & kCannotReserve) != 0) files.canvases[kOutputName].reserve = ReserveOutcome::unsupported;
  if ((options & kLastBandReadFails) != 0) {
    files.readErrorAt[arguments.back()] = kReadErrorStep * (options >> kReadErrorShift);
  }
  if ((options & kMissingBandLast) != 0) arguments.emplace_back("missing.tga");

  SmallDisk disk(files);
  testing::RecordingConsole console;
  console.lost = (options & kConsoleRefuses) != 0;
  const int status = runGlue(arguments, disk, console);
  const auto canvas = files.canvases.find(kOutputName);
  if (status == kExitComplete || status == kExitIncomplete) {
    bool everyRow = false;
    require(!console.lost);
    require(canvas != files.canvases.end() && canvas->second.finished);
    require(canvas->second.content == expectedPicture(bands, everyRow));
    require(everyRow == (status == kExitComplete));
    require(everyRow == (console.text.find("WARNING - rows ") == std::string::npos));
  } else {
    require(status == kExitFailed);
    require(canvas == files.canvases.end() || !canvas->second.finished);
  }
  return 0;
}
