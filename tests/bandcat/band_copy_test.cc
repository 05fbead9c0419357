/*
 * Runs band copying, canvas blackening and the small size and offset helpers against files held in
 * memory, then checks the canvas bytes and the console text. A test puts band images into
 * files.bands, and copy() sends one of them through a CanvasWindow and flushes it, so bytes are
 * compared after they have left the window. The expected pixels come from pixelByte(row, column,
 * channel), which ties a byte to its place in the picture. A Failure is empty on success and
 * otherwise holds the message. Row coverage lives in the fixture, so it adds up over the copies of
 * one test.
 */
#include "bandcat/band_copy.h"

#include <gtest/gtest.h>

#include "memory_files.h"

namespace bandcat {
namespace {

using testing::bandImage;
using testing::Bytes;
using testing::pixelByte;

// The offset is row * width * 3 + 18: row 120 at width 320 gives 115200 + 18 = 115218.
TEST(CanvasRowPosition, CountsWholeRowsBehindTheHeader) {
  EXPECT_EQ(canvasRowPosition(0, 320), 18);
  EXPECT_EQ(canvasRowPosition(120, 320), 115218);
  // Beyond 32-bit offsets: the widest and highest picture.
  EXPECT_EQ(canvasRowPosition(32766, 32767), 3220930584);
  // A row above the canvas has no position; the plain formula would give 18 - 960 = -942.
  EXPECT_EQ(canvasRowPosition(-1, 320), std::nullopt);
}

// 320 pixels take 320 * 3 = 960 bytes. Zero and negative widths give 0 instead of a negative
// product such as -771.
TEST(BandRowBytes, HoldsNoPixelsBelowWidthOne) {
  EXPECT_EQ(bandRowBytes(320), 960u);
  EXPECT_EQ(bandRowBytes(0), 0u);
  EXPECT_EQ(bandRowBytes(-257), 0u);
}

// A black canvas in memory and the band images to copy into it.
class CopyBand : public ::testing::Test {
 protected:
  // A row is 60 bytes and the whole canvas 18 + 720 = 738 bytes, so a copy stays in the window
  // until flush() writes it.
  static constexpr int kWidth = 20;
  static constexpr int kHeight = 12;
  const std::string kOutput = "pic.TGA";

  // Zero bytes are black pixels, so whatever a copy leaves alone passes as black in expectRow.
  CopyBand() { state().content.assign(kHeaderSize + kWidth * kHeight * kBytesPerPixel, {}); }

  testing::CanvasState& state() { return files.canvases[kOutput]; }

  // Copies one band and writes what the window holds, as the run does after its last band.
  Failure copy(const std::string& name, bool extensionAdded = false) {
    // The canvas is looked up by name, so a setting made through state() before the call, such as
    // failWriteNumber, holds for the canvas opened here.
    const auto file = files.createCanvas(kOutput);
    CanvasWindow window(*file);
    Canvas canvas{*file, window, kOutput, kWidth, kHeight, rowBuffer, coverage};
    Failure failed = copyBand({name, extensionAdded}, files, canvas, console);
    // flush() stands first in the condition so that it runs even after a failed copy, while the
    // copy's own message is kept. The text belongs to the fixture, which lets a test tell a
    // failure in flush() from one inside copyBand.
    if (!window.flush() && !failed) failed = "the window's last write failed";
    return failed;
  }

  // The canvas row as placed: the band's pixels for `pixels` columns, black after them.
  void expectRow(int row, int pixels) {
    for (int column = 0; column < kWidth; ++column) {
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        // Row 1, column 2, channel 0 lies at 18 + (1 * 20 + 2) * 3 = 84.
        const std::size_t at = kHeaderSize + ((row * kWidth + column) * kBytesPerPixel) + channel;
        const std::byte expected = column < pixels ? pixelByte(row, column, channel) : std::byte{0};
        // ASSERT_EQ leaves expectRow at the first wrong byte; expectRows still goes on to the next
        // row, so a wrong row is reported once and not byte by byte.
        ASSERT_EQ(state().content[at], expected) << "row " << row << " column " << column;
      }
    }
  }
  // The end row is excluded here, while progress() includes its last row: rows 5 to 11 are
  // expectRows(5, 12, ...) but progress(5, 11).
  void expectRows(int from, int to, int pixels) {
    for (int row = from; row < to; ++row) expectRow(row, pixels);
  }

  testing::MemoryFileSystem files;
  testing::RecordingConsole console;
  Bytes rowBuffer = Bytes(kWidth * kBytesPerPixel);
  RowCoverage coverage;
};

// Three backspaces put each number over the one before it, and %3d keeps it three characters wide:
// row 5 is two blanks and "5", row -2 is one blank and "-2".
std::string progress(int from, int to) {
  std::string text;
  for (int row = from; row <= to; ++row) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%3d", row);
    text += std::string("\b\b\b") + digits;
  }
  return text;
}

// Seven rows from row 5 fill rows 5 to 11. The progress ends at 11 because the band's height of 12
// ends the copy, so no further row is looked for.
TEST_F(CopyBand, PutsEachRowAtItsCanvasRow) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 5, 7);
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  expectRows(0, 5, 0);
  expectRows(5, 12, kWidth);
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   5" + progress(5, 11) + "\n");
}

// A band row has 21 bytes and a canvas row 60, so each row must start at the canvas's own stride;
// packing the band's rows together would shift all but the first.
TEST_F(CopyBand, FillsTheLeftOfItsRowsWhenNarrower) {
  files.bands["b.tga"] = bandImage(7, kHeight, 2, 4);
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  expectRows(0, 2, 0);
  expectRows(2, 6, 7);
  expectRows(6, 12, 0);
}

// The band covers rows -2 to 2. Its first two rows must still be read to reach row 0, and they are
// counted in the progress although they are not placed. Its height of 3 is below the canvas's 12,
// which is accepted.
TEST_F(CopyBand, DropsRowsAboveTheCanvas) {
  files.bands["b.tga"] = bandImage(kWidth, 3, -2, 5);
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  expectRows(0, 3, kWidth);
  expectRows(3, 12, 0);
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   -2" + progress(-2, 2) + "\n");
}

// The height promises rows 4 to 11 but the file holds 4 to 6. Running out of rows counts as
// success, since a band may come from an unfinished rendering.
TEST_F(CopyBand, StopsAtTheEndOfAShortBand) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 4, 3);
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  expectRows(4, 7, kWidth);
  expectRows(7, 12, 0);
  // The last progress number is the first row that was not found.
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   4" + progress(4, 7) + "\n");
}

// Row 2 has 59 of its 60 bytes. None of them may reach the canvas, or the row would look rendered
// and be partly black.
TEST_F(CopyBand, LeavesAnIncompleteLastRowBlack) {
  Bytes band = bandImage(kWidth, kHeight, 0, 3);
  band.resize(band.size() - 1);
  files.bands["b.tga"] = band;
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  expectRows(0, 2, kWidth);
  expectRows(2, 12, 0);
}

// The band's own height of 6 bounds the copy, not the canvas's 12: starting at row 6, nothing is
// copied although three rows are in the file, and no progress number is printed.
TEST_F(CopyBand, CopiesNothingFromAStartRowAtItsHeight) {
  files.bands["b.tga"] = bandImage(kWidth, 6, 6, 3);
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  expectRows(0, 12, 0);
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   6\n");
}

struct RefusedBand {
  const char* name;
  Bytes image;
  std::string message;
};

// The limits are the canvas's 20 by 12, so one pixel more in either direction is refused. The
// header is checked before a row is placed, hence the canvas stays black throughout.
TEST_F(CopyBand, RefusesBandsThatDoNotFit) {
  Bytes deep = bandImage(kWidth, kHeight, 0, 1);
  // Byte 16 of a TGA header is the pixel depth.
  deep[16] = std::byte{32};
  const RefusedBand cases[] = {
      {"wide.tga", bandImage(kWidth + 1, kHeight, 0, 1),
       "ERROR - X res. of wide.tga (21) exceeds maximum (20)!\n"},
      {"high.tga", bandImage(kWidth, kHeight + 1, 0, 1),
       "ERROR - Y res. of high.tga (13) exceeds maximum (12)!\n"},
      {"deep.tga", deep,
       "ERROR - deep.tga is not an uncompressed 24-bit TGA image: 32 bits per pixel\n"},
      {"empty.tga", {},
       "ERROR - empty.tga is not an uncompressed 24-bit TGA image: header cut short (0 of 18 "
       "bytes)\n"},
  };
  for (const RefusedBand& c : cases) {
    files.bands[c.name] = c.image;
    console.text.clear();
    EXPECT_EQ(copy(c.name), c.message);
    // The name is printed before the header is judged and "to line:" after it. The message itself
    // is returned and not printed by copyBand.
    EXPECT_EQ(console.text, std::string("Glueing File:  ") + c.name + "\t");
  }
  expectRows(0, 12, 0);
}

// The band is opened before its name is announced, so a missing one leaves the console empty.
TEST_F(CopyBand, ReportsAMissingBand) {
  EXPECT_EQ(copy("gone.tga"), "ERROR - Couldn't open file gone.tga\n");
  EXPECT_EQ(console.text, "");
}

// The error comes at byte 18 + 120 + 5 = 143, inside row 2. It must fail the copy, whereas a file
// that simply ends there would pass as a short band.
TEST_F(CopyBand, ReportsAReadErrorApartFromTheEnd) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 0, 6);
  files.readErrorAt["b.tga"] = kHeaderSize + 2 * kWidth * kBytesPerPixel + 5;
  EXPECT_EQ(copy("b.tga"), "ERROR - Couldn't read file b.tga\n");
}

TEST_F(CopyBand, ReportsAReadErrorInTheHeader) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 0, 6);
  files.readErrorAt["b.tga"] = 3;
  EXPECT_EQ(copy("b.tga"), "ERROR - Couldn't read file b.tga\n");
}

// The six rows fit into the window, so copyBand succeeds and the first write happens in flush(). A
// caller that skips flush() would miss this failure.
TEST_F(CopyBand, ReportsAFailedWriteAtTheEnd) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 0, 6);
  state().failWriteNumber = 1;
  EXPECT_EQ(copy("b.tga"), "the window's last write failed");
}

// The bands cover rows 0 to 3, 6 to 8, 0 to 2 again, and none. That leaves 4 to 5 and 9 to 11,
// with both ends included in a gap. The repeated rows open no gap, and "after" names the band
// whose rows come before the gap, not the one copied last.
TEST_F(CopyBand, RecordsTheRowsItWrote) {
  files.bands["a.tga"] = bandImage(kWidth, kHeight, 0, 4);
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 6, 3);
  files.bands["above.tga"] = bandImage(kWidth, 3, -2, 5);
  files.bands["empty.tga"] = bandImage(kWidth, 6, 6, 3);
  for (const char* band : {"a.tga", "b.tga", "above.tga", "empty.tga"}) {
    EXPECT_EQ(copy(band), std::nullopt) << band;
  }
  const std::vector<RowGap> gaps = coverage.gaps(kHeight);
  ASSERT_EQ(gaps.size(), 2U);
  EXPECT_EQ(gaps[0].first, 4);
  EXPECT_EQ(gaps[0].last, 5);
  EXPECT_EQ(gaps[0].after, "a.tga");
  EXPECT_EQ(gaps[1].first, 9);
  EXPECT_EQ(gaps[1].last, 11);
  EXPECT_EQ(gaps[1].after, "b.tga");
}

// With the extension added by the program, the case of ".TGA" is a guess, so a file named
// part1.tga is accepted and the console shows the name found.
TEST_F(CopyBand, TakesANameThatDiffersOnlyInCaseWhereTheExtensionWasAdded) {
  files.bands["part1.tga"] = bandImage(kWidth, kHeight, 0, kHeight);
  EXPECT_EQ(copy("part1.TGA", true), std::nullopt);
  expectRows(0, kHeight, kWidth);
  EXPECT_TRUE(console.text.starts_with("Glueing File:  part1.tga\t"));
  console.text.clear();
  // A name typed with its extension is used as typed.
  EXPECT_EQ(copy("part1.TGA", false), "ERROR - Couldn't open file part1.TGA\n");
  EXPECT_EQ(copy("part2.TGA", true), "ERROR - Couldn't open file part2.TGA\n");
}

// The limit itself belongs to the large window: 33554431 bytes take the small one and 33554432 the
// large one. A 1920 by 1080 picture has 6220818 bytes.
TEST(WindowSize, IsTheLargeOneFromThirtyTwoMebibytesOn) {
  EXPECT_EQ(windowSizeFor(18 + 3 * 1920 * 1080), kSmallWindowSize);
  EXPECT_EQ(windowSizeFor((std::int64_t{32} << 20) - 1), kSmallWindowSize);
  EXPECT_EQ(windowSizeFor(std::int64_t{32} << 20), kWindowSize);
  EXPECT_EQ(windowSizeFor(18 + std::int64_t{3} * 20000 * 20000), kWindowSize);
}

// A picture wider than the window: rows are read many at once straight into the window, each
// write is one window's bytes at its own offset, and a row that crosses a window's end is
// written only when all of it came.
class CopyWideBand : public ::testing::Test {
 protected:
  // A row is 60000 bytes and the canvas 2400018, so the 1 MiB window has to move twice during a
  // full copy.
  static constexpr int kWidth = 20000;
  static constexpr int kHeight = 40;
  const std::string kOutput = "wide.TGA";

  CopyWideBand() {
    state().content.assign(kHeaderSize + std::size_t{kWidth} * kHeight * kBytesPerPixel, {});
  }
  testing::CanvasState& state() { return files.canvases[kOutput]; }
  Failure copy(const std::string& name) {
    const auto file = files.createCanvas(kOutput);
    CanvasWindow window(*file);
    Canvas canvas{*file, window, kOutput, kWidth, kHeight, rowBuffer, coverage};
    Failure failed = copyBand({name, false}, files, canvas, console);
    if (!window.flush() && !failed) failed = "the window's last write failed";
    return failed;
  }
  static std::size_t rowStart(int row) {
    return kHeaderSize + std::size_t{kBytesPerPixel} * kWidth * static_cast<std::size_t>(row);
  }

  testing::MemoryFileSystem files;
  testing::RecordingConsole console;
  Bytes rowBuffer = Bytes(std::size_t{kWidth} * kBytesPerPixel);
  RowCoverage coverage;
};

// The writes start at 18, 1048576 and 2097152. The first is shorter by the header and the last
// ends with the picture, so the loop checks the size and alignment of those between.
TEST_F(CopyWideBand, WritesWholeWindowsAtTheirOwnOffsets) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 0, kHeight);
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  EXPECT_TRUE(std::equal(state().content.begin() + kHeaderSize, state().content.end(),
                         files.bands["b.tga"].begin() + kHeaderSize));
  const auto& written = state().written;
  ASSERT_GE(written.size(), 3U);
  for (std::size_t n = 1; n + 1 < written.size(); ++n) {
    EXPECT_EQ(written[n].first % kWindowSize, 0U) << "write " << n;
    EXPECT_EQ(written[n].second, kWindowSize) << "write " << n;
  }
  EXPECT_EQ(written.front().first, kHeaderSize);
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   0" + progress(0, kHeight - 1) + "\n");
}

// Row 17 starts at 1020018, so 28558 of its bytes lie before the window's end at 1048576. They
// must not be written before the rest has come, because the last 10 bytes of the row are missing.
TEST_F(CopyWideBand, LeavesARowThatEndsInTheNextWindowBlackWhenItIsCutShort) {
  // Row 17 crosses the first window's end (1 MiB lies inside it).
  ASSERT_LT(rowStart(17), kWindowSize);
  ASSERT_GT(rowStart(18), kWindowSize);
  Bytes band = bandImage(kWidth, kHeight, 0, 18);
  band.resize(band.size() - 10);
  files.bands["b.tga"] = band;
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  EXPECT_TRUE(std::equal(state().content.begin() + kHeaderSize,
                         state().content.begin() + static_cast<std::ptrdiff_t>(rowStart(17)),
                         band.begin() + kHeaderSize));
  EXPECT_TRUE(std::all_of(state().content.begin() + static_cast<std::ptrdiff_t>(rowStart(17)),
                          state().content.end(), [](std::byte b) { return b == std::byte{0}; }));
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   0" + progress(0, 17) + "\n");
}

// The band holds rows 0 to 18, so row 17 is complete and lands on both sides of the boundary. The
// final 19 in the progress is the row that was not found.
TEST_F(CopyWideBand, CopiesARowThatCrossesTheWindowsEndWhole) {
  Bytes band = bandImage(kWidth, kHeight, 0, 19);
  files.bands["b.tga"] = band;
  EXPECT_EQ(copy("b.tga"), std::nullopt);
  EXPECT_TRUE(std::equal(state().content.begin() + kHeaderSize,
                         state().content.begin() + static_cast<std::ptrdiff_t>(rowStart(19)),
                         band.begin() + kHeaderSize));
  EXPECT_EQ(console.text, "Glueing File:  b.tga\tto line:   0" + progress(0, 19) + "\n");
}

// Here the first write comes while copyBand is still running, so the message is its own and names
// the output, unlike the fixture's text for a failed flush().
TEST_F(CopyWideBand, ReportsAFailedWriteWhenTheWindowMoves) {
  files.bands["b.tga"] = bandImage(kWidth, kHeight, 0, kHeight);
  state().failWriteNumber = 1;
  EXPECT_EQ(copy("b.tga"), "ERROR - Couldn't write file wide.TGA\n");
}

// Works on a bare canvas state of 4 by 3 pixels, which is 36 bytes behind the header. The state
// starts empty, so its final size shows what writeBlackCanvas made.
class BlackCanvas : public ::testing::Test {
 protected:
  Failure writeBlack() {
    testing::MemoryCanvas file(state);
    CanvasWindow window(file);
    Canvas canvas{file, window, output, 4, 3, rowBuffer, coverage};
    return writeBlackCanvas(canvas);
  }
  testing::CanvasState state;
  RowCoverage coverage;
  const std::string output = "pic.TGA";
  Bytes rowBuffer = Bytes(4 * kBytesPerPixel);
};

// The header's bytes are zero too: writeBlackCanvas leaves the header to its caller.
TEST_F(BlackCanvas, ReservesZeroedSpaceWithoutWriting) {
  EXPECT_EQ(writeBlack(), std::nullopt);
  EXPECT_EQ(state.content, Bytes(kHeaderSize + 36));
  EXPECT_EQ(state.writes, 0);
}

TEST_F(BlackCanvas, WritesBlackRowsWhereSpaceCannotBeReserved) {
  state.reserve = ReserveOutcome::unsupported;
  EXPECT_EQ(writeBlack(), std::nullopt);
  EXPECT_EQ(state.content, Bytes(kHeaderSize + 36));
  EXPECT_EQ(state.writes, 1);  // the three rows in one write
}

// A refused reservation and a failed write of black rows give the same message. Unlike
// "unsupported", "failed" does not fall back to writing.
TEST_F(BlackCanvas, ReportsAFullDisk) {
  const std::string full = "ERROR - Couldn't create file pic.TGA - out of disk space?\n";
  state.reserve = ReserveOutcome::failed;
  EXPECT_EQ(writeBlack(), full);
  // Resetting the state clears the first outcome and the write count, so that failWriteNumber 1
  // means the first write of the second attempt.
  state = {};
  state.reserve = ReserveOutcome::unsupported;
  state.failWriteNumber = 1;
  EXPECT_EQ(writeBlack(), full);
}

}  // namespace
}  // namespace bandcat
