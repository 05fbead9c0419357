#include "bandcat/band_copy.h"

#include <algorithm>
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

std::unique_ptr<BandImage> openInput(const InputName& input, FileSystem& files,
                                     std::string& opened) {
  opened = input.name;
  std::unique_ptr<BandImage> image = files.openBand(opened);
  if (image || !input.extensionAdded) return image;
  opened = files.nameIgnoringCase(input.name);
  if (opened == input.name) return nullptr;
  image = files.openBand(opened);
  if (!image) opened = input.name;
  return image;
}

Failure writeBlackCanvas(Canvas& canvas) {
  const std::int64_t pixelBytes =
      std::int64_t{kBytesPerPixel} * canvas.width * canvas.height;
  switch (canvas.file.reserveZeroed(kHeaderSize, pixelBytes)) {
    case ReserveOutcome::reserved:
      return std::nullopt;
    case ReserveOutcome::failed:
      return messages::outOfDiskSpace(canvas.outputName);
    case ReserveOutcome::unsupported:
      break;
  }
  for (int row = 0; row < canvas.height; ++row) {
    if (!canvas.window.put(*canvasRowPosition(row, canvas.width), canvas.rowBuffer)) {
      return messages::outOfDiskSpace(canvas.outputName);
    }
  }
  // A full disk shows here, while the message can still say so.
  if (!canvas.window.flush()) return messages::outOfDiskSpace(canvas.outputName);
  return std::nullopt;
}

namespace {

enum class RowCopy { copied, bandEnded, readFailed, writeFailed };

// The rows of one band, from its start row to its height or its file's end. The progress
// text of each row comes before the attempt to read it, as if each were read alone; in fact
// as many rows as the canvas window holds are read straight into it at once where the band's
// rows lie side by side in the canvas.
class RowCopier {
 public:
  RowCopier(BandImage& image, Canvas& canvas, Console& console, const BandHeader& band)
      : image_(image),
        canvas_(canvas),
        console_(console),
        band_(band),
        rowBytes_(bandRowBytes(band.width)),
        current_(band.startRow) {}

  RowCopy copy() {
    for (RowCopy copied = RowCopy::copied; current_ < band_.height;) {
      if (current_ < 0) {
        copied = dropRow();
      } else if (rowBytes_ == 0) {
        console_.print(messages::progress(current_++));
        continue;
      } else {
        copied = copyRows();
      }
      if (copied != RowCopy::copied) return copied;
    }
    return RowCopy::copied;
  }
  int current() const { return current_; }

 private:
  // A row above the canvas is read and dropped.
  RowCopy dropRow() {
    console_.print(messages::progress(current_));
    const RowCopy got = readInto(canvas_.rowBuffer.first(rowBytes_));
    if (got == RowCopy::copied) ++current_;
    return got;
  }

  RowCopy copyRows() {
    const std::int64_t offset = *canvasRowPosition(current_, canvas_.width);
    const bool sideBySide = band_.width == canvas_.width;
    const auto rowsLeft = static_cast<std::size_t>(band_.height - current_);
    const std::span<std::byte> room =
        canvas_.window.roomAt(offset, sideBySide ? rowsLeft * rowBytes_ : rowBytes_);
    if (room.empty()) return RowCopy::writeFailed;
    const std::size_t rows = room.size() / rowBytes_;
    if (rows == 0) return copySplitRow(offset);
    const ReadOutcome got = image_.read(room.first(rows * rowBytes_));
    const std::size_t complete = got.bytes / rowBytes_;
    canvas_.window.keep(complete * rowBytes_);
    for (std::size_t row = 0; row <= complete && row < rows; ++row) {
      console_.print(messages::progress(current_ + static_cast<int>(row)));
    }
    current_ += static_cast<int>(complete);
    if (got.failed) return RowCopy::readFailed;
    return complete < rows ? RowCopy::bandEnded : RowCopy::copied;
  }

  // A row that crosses the window's end is read straight into this window and the next one,
  // and neither part reaches the file unless the whole row came.
  RowCopy copySplitRow(std::int64_t offset) {
    console_.print(messages::progress(current_));
    const CanvasWindow::SplitRoom room = canvas_.window.splitRoomAt(offset, rowBytes_);
    if (room.here.empty()) return RowCopy::writeFailed;
    for (const std::span<std::byte> part : {room.here, room.next}) {
      if (const RowCopy got = readInto(part); got != RowCopy::copied) return got;
    }
    if (!canvas_.window.keepSplit()) return RowCopy::writeFailed;
    ++current_;
    return RowCopy::copied;
  }

  RowCopy readInto(std::span<std::byte> row) {
    const ReadOutcome got = image_.read(row);
    if (got.failed) return RowCopy::readFailed;
    return got.bytes < row.size() ? RowCopy::bandEnded : RowCopy::copied;
  }

  BandImage& image_;
  Canvas& canvas_;
  Console& console_;
  const BandHeader& band_;
  const std::size_t rowBytes_;
  int current_;
};

std::string rowFailure(RowCopy failure, const std::string& inputName, const Canvas& canvas) {
  if (failure == RowCopy::readFailed) return messages::couldNotRead(inputName);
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

Failure copyBand(const InputName& input, FileSystem& files, Canvas& canvas, Console& console) {
  std::string inputName;
  const std::unique_ptr<BandImage> image = openInput(input, files, inputName);
  if (!image) return messages::couldNotOpen(inputName);
  console.print(messages::glueingFile(inputName));
  const std::optional<TgaHeader> header = readHeader(*image);
  if (!header) return messages::couldNotRead(inputName);
  if (Failure refused = checkBandHeader(inputName, *header, canvas)) return refused;
  const BandHeader band = readBandHeader(*header);
  console.print(messages::startRow(band.startRow));

  RowCopier rows(*image, canvas, console, band);
  const RowCopy copied = rows.copy();
  // The end of the band image is no failure: the rows it did not hold stay black.
  if (copied != RowCopy::copied && copied != RowCopy::bandEnded) {
    return rowFailure(copied, inputName, canvas);
  }
  if (bandRowBytes(band.width) > 0) {
    canvas.coverage.add(std::max<int>(band.startRow, 0), rows.current(), inputName);
  }
  console.print(messages::bandDone());
  return std::nullopt;
}

}  // namespace bandcat
