#include "bandcat/band_copy.h"

#include <array>

#include "bandcat/messages.h"

namespace bandcat {

std::optional<std::int64_t> canvasRowPosition(int row, int canvasWidth) {
  if (row < 0) return std::nullopt;
  return static_cast<std::int64_t>(kHeaderSize) +
         std::int64_t{kBytesPerPixel} * row * canvasWidth;
}

std::size_t bandRowBytes(int bandWidth) {
  if (bandWidth < 1) return 0;
  return static_cast<std::size_t>(bandWidth) * kBytesPerPixel;
}

std::optional<TgaHeader> readHeader(BandImage& image) {
  std::array<std::byte, kHeaderSize> bytes{};
  const ReadOutcome got = image.read(bytes);
  if (got.failed) return std::nullopt;
  return headerFromBytes(std::span(bytes).first(got.bytes));
}

Failure writeBlackCanvas(Canvas& canvas) {
  const std::int64_t pixelBytes =
      std::int64_t{kBytesPerPixel} * canvas.width * canvas.height;
  switch (canvas.file.reserveZeroed(pixelBytes)) {
    case ReserveOutcome::reserved:
      return std::nullopt;
    case ReserveOutcome::failed:
      return messages::outOfDiskSpace(canvas.outputName);
    case ReserveOutcome::unsupported:
      break;
  }
  for (int row = 0; row < canvas.height; ++row) {
    if (!canvas.file.write(canvas.rowBuffer)) return messages::outOfDiskSpace(canvas.outputName);
  }
  return std::nullopt;
}

namespace {

Failure placeRow(Canvas& canvas, int row, std::span<const std::byte> pixels) {
  const std::optional<std::int64_t> position = canvasRowPosition(row, canvas.width);
  if (!position) return std::nullopt;
  if (!canvas.file.seek(*position)) return messages::couldNotPosition(canvas.outputName);
  if (!canvas.file.write(pixels)) return messages::couldNotWrite(canvas.outputName);
  return std::nullopt;
}

Failure checkBandHeader(const std::string& inputName, const TgaHeader& header,
                        const Canvas& canvas) {
  const HeaderCheck format = checkTrueColour(header);
  if (format.fault != HeaderFault::none) return messages::notTrueColour(inputName, format);
  const BandHeader band = readBandHeader(header);
  if (band.width > canvas.width) {
    return messages::widthExceeds(inputName, band.width, canvas.width);
  }
  if (band.height > canvas.height) {
    return messages::heightExceeds(inputName, band.height, canvas.height);
  }
  return std::nullopt;
}

}  // namespace

Failure copyBand(const std::string& inputName, FileSystem& files, Canvas& canvas,
                 Console& console) {
  const std::unique_ptr<BandImage> image = files.openBand(inputName);
  if (!image) return messages::couldNotOpen(inputName);
  console.print(messages::glueingFile(inputName));
  const std::optional<TgaHeader> header = readHeader(*image);
  if (!header) return messages::couldNotRead(inputName);
  if (Failure refused = checkBandHeader(inputName, *header, canvas)) return refused;
  const BandHeader band = readBandHeader(*header);
  console.print(messages::startRow(band.startRow));

  const std::span<std::byte> row = canvas.rowBuffer.first(bandRowBytes(band.width));
  for (int current = band.startRow; current < band.height; ++current) {
    console.print(messages::progress(current));
    const ReadOutcome got = image->read(row);
    if (got.failed) return messages::couldNotRead(inputName);
    // The end of the band image: a row that is not complete stays black.
    if (got.bytes < row.size()) break;
    if (Failure failed = placeRow(canvas, current, row)) return failed;
  }
  console.print(messages::bandDone());
  return std::nullopt;
}

}  // namespace bandcat
