#pragma once
// The picture on disk: the black canvas and the copy of each band image's rows into it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bandcat/canvas_window.h"
#include "bandcat/console.h"
#include "bandcat/file_names.h"
#include "bandcat/host_files.h"
#include "bandcat/row_coverage.h"
#include "bandcat/tga_header.h"

namespace bandcat {

// The message that ends the run; none when the step succeeded.
using Failure = std::optional<std::string>;

struct Canvas {
  CanvasFile& file;
  CanvasWindow& window;
  const std::string& outputName;
  int width = 0;
  int height = 0;
  std::span<std::byte> rowBuffer;  // one canvas row: black rows, rows split between windows
  RowCoverage& coverage;
};

// Where canvas row `row` begins; none for a row above the canvas, which is dropped.
std::optional<std::int64_t> canvasRowPosition(int row, int canvasWidth);

// The bytes of one band row; a width below 1 holds no pixels.
std::size_t bandRowBytes(int bandWidth);

// Reads the 18 header bytes; none after a read error. A short file gives a short header.
std::optional<TgaHeader> readHeader(BandImage& image);

// Opens the band image, or the file whose name differs only in case where the default
// extension was added and the name itself is missing; `opened` is the name used.
std::unique_ptr<BandImage> openInput(const InputName& input, FileSystem& files,
                                     std::string& opened);

Failure writeBlackCanvas(Canvas& canvas);

// Opens, checks and copies one band image, each row to its own canvas row.
Failure copyBand(const InputName& input, FileSystem& files, Canvas& canvas, Console& console);

}  // namespace bandcat
