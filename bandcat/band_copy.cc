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

enum class RowCopy { copied, bandEnded, readFailed, positionFailed, writeFailed };

// One band row: read straight into its place in the canvas, or read and dropped when its
// canvas row lies above the canvas. An incomplete row is not written.
RowCopy copyRow(BandImage& image, Canvas& canvas, int row, std::size_t rowBytes) {
  ReadOutcome got;
  const auto readRow = [&image, &got](std::span<std::byte> room) {
    got = image.read(room);
    return !got.failed && got.bytes == room.size();
  };
  const std::optional<std::int64_t> position = canvasRowPosition(row, canvas.width);
  if (!position) {
    readRow(canvas.rowBuffer.first(rowBytes));
  } else {
    if (!canvas.file.seek(*position)) return RowCopy::positionFailed;
    if (canvas.file.writeFilled(rowBytes, readRow) == FillOutcome::writeFailed) {
      return RowCopy::writeFailed;
    }
  }
  if (got.failed) return RowCopy::readFailed;
  if (got.bytes < rowBytes) return RowCopy::bandEnded;
  return RowCopy::copied;
}

std::string rowFailure(RowCopy failure, const std::string& inputName, const Canvas& canvas) {
  if (failure == RowCopy::readFailed) return messages::couldNotRead(inputName);
  if (failure == RowCopy::positionFailed) return messages::couldNotPosition(canvas.outputName);
  return messages::couldNotWrite(canvas.outputName);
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

  const std::size_t rowBytes = bandRowBytes(band.width);
  for (int current = band.startRow; current < band.height; ++current) {
    console.print(messages::progress(current));
    const RowCopy copied = copyRow(*image, canvas, current, rowBytes);
    // The end of the band image: a row that is not complete stays black.
    if (copied == RowCopy::bandEnded) break;
    if (copied != RowCopy::copied) return rowFailure(copied, inputName, canvas);
  }
  console.print(messages::bandDone());
  return std::nullopt;
}

}  // namespace bandcat
