/*
 * Checks how the 18 header bytes of a band image are read, copied to the canvas and judged fit for
 * gluing. Nearly all tests start from one good header, kBand120, and either change single bytes or
 * cut it short. They pass the bytes through headerFromBytes first, and its result goes to
 * readBandHeader, copyHeader or checkTrueColour. A cut header still yields fields and a copy;
 * checkTrueColour is the one that refuses it.
 */
#include "bandcat/tga_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace bandcat {
namespace {

// Takes plain ints, since std::byte has no implicit conversion from numbers and each element would
// need a cast.
std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int value : values) out.push_back(static_cast<std::byte>(value));
  return out;
}

// A 320 x 240 band from row 120: x-origin 7, 24 bits, top-to-bottom.
const std::vector<std::byte> kBand120 = bytes({
    0, 0, 2,        // no image ID, no colour map, uncompressed true-colour
    0, 0, 0, 0, 0,  // colour map: first entry, length, entry size
    7, 0,           // x-origin
    120, 0,         // y-origin: the start row
    64, 1,          // width 320
    240, 0,         // height 240
    24, 0x20,       // pixel depth, descriptor
});

// `count` may be at most the 18 bytes of kBand120, as the end iterator is not checked.
std::vector<std::byte> firstBytes(std::size_t count) {
  return {kBand120.begin(), kBand120.begin() + static_cast<long>(count)};
}

TEST(ReadBandHeader, TakesStartRowWidthAndHeight) {
  const BandHeader band = readBandHeader(headerFromBytes(kBand120));
  EXPECT_EQ(band.startRow, 120);
  EXPECT_EQ(band.width, 320);
  EXPECT_EQ(band.height, 240);
}

TEST(ReadBandHeader, ReadsFieldsAsSigned16Bit) {
  std::vector<std::byte> header = kBand120;
  // Low byte first, so the two form 0x80FF = 33023, which as a signed 16-bit number is 33023 -
  // 65536 = -32513.
  header[10] = std::byte{0xFF};  // y-origin 0x80FF
  header[11] = std::byte{0x80};
  EXPECT_EQ(readBandHeader(headerFromBytes(header)).startRow, -32513);
}

TEST(CopyHeader, KeepsEveryByteButZeroesTheYOrigin) {
  const CanvasHeader canvas = copyHeader(headerFromBytes(kBand120));
  std::vector<std::byte> expected = kBand120;
  // The canvas begins at row 0 whatever band its header came from; the x-origin of 7 stays.
  expected[10] = expected[11] = std::byte{0};
  EXPECT_EQ(std::vector<std::byte>(canvas.bytes.begin(), canvas.bytes.end()), expected);
  EXPECT_EQ(canvas.width, 320);
  EXPECT_EQ(canvas.height, 240);
}

// A file that ends inside its header: every missing byte reads as the end-of-file value.
struct CutHeaderCase {
  const char* name;
  std::size_t bytesPresent;
  int startRow, width, height;
};

class CutHeader : public ::testing::TestWithParam<CutHeaderCase> {};

// A missing byte counts as -1, and a field is its low byte plus 256 times its high byte. With
// nothing present that gives -1 - 256 = -257; with 11 bytes the low byte of the start row is
// there, giving 120 - 256 = -136.
TEST_P(CutHeader, FormsFieldsFromTheEndOfFileValue) {
  const CutHeaderCase& c = GetParam();
  const BandHeader band = readBandHeader(headerFromBytes(firstBytes(c.bytesPresent)));
  EXPECT_EQ(band.startRow, c.startRow);
  EXPECT_EQ(band.width, c.width);
  EXPECT_EQ(band.height, c.height);
}

// The last of the three fields ends at byte 15, so from 16 bytes on they are all complete, though
// the header is not.
INSTANTIATE_TEST_SUITE_P(EndOfFile, CutHeader,
                         ::testing::Values(CutHeaderCase{"Empty", 0, -257, -257, -257},
                                           CutHeaderCase{"At11", 11, 120 - 256, -257, -257},
                                           CutHeaderCase{"At13", 13, 120, 64 - 256, -257},
                                           CutHeaderCase{"At15", 15, 120, 320, 240 - 256},
                                           CutHeaderCase{"At16", 16, 120, 320, 240},
                                           CutHeaderCase{"At17", 17, 120, 320, 240}),
                         [](const auto& info) { return info.param.name; });

// The -1 of a missing byte becomes 255 when it is stored in a byte. Width and height are not
// affected at 16 or 17 bytes.
TEST(CopyHeader, WritesMissingCopiedBytesAs255) {
  const CanvasHeader at16 = copyHeader(headerFromBytes(firstBytes(16)));
  EXPECT_EQ(at16.bytes[16], std::byte{255});
  EXPECT_EQ(at16.bytes[17], std::byte{255});
  const CanvasHeader at17 = copyHeader(headerFromBytes(firstBytes(17)));
  EXPECT_EQ(at17.bytes[16], std::byte{24});
  EXPECT_EQ(at17.bytes[17], std::byte{255});
  EXPECT_EQ(at17.width, 320);
}

// The width goes back into the copy low byte first, so the header agrees with the formed number.
TEST(CopyHeader, WritesAMissingWidthAsFormed) {
  const CanvasHeader empty = copyHeader(headerFromBytes({}));
  EXPECT_EQ(empty.width, -257);
  EXPECT_EQ(empty.bytes[12], std::byte{0xFF});  // -257 is 0xFEFF
  EXPECT_EQ(empty.bytes[13], std::byte{0xFE});
  EXPECT_EQ(empty.bytes[0], std::byte{255});
}

struct FormatCase {
  const char* name;
  std::size_t offset;
  int value;
  HeaderFault fault;
};

class TrueColourFormat : public ::testing::TestWithParam<FormatCase> {};

// One byte differs from a good header in each case, so the fault can come from that byte alone.
TEST_P(TrueColourFormat, RefusesWhatCannotBeGlued) {
  std::vector<std::byte> header = kBand120;
  header[GetParam().offset] = static_cast<std::byte>(GetParam().value);
  const HeaderCheck check = checkTrueColour(headerFromBytes(header));
  EXPECT_EQ(check.fault, GetParam().fault);
  // Without a fault the test leaves `value` open.
  if (GetParam().fault != HeaderFault::none) {
    EXPECT_EQ(check.value, GetParam().value);
  }
}

// Depth24 writes the value already there and shows that the unchanged header passes.
INSTANTIATE_TEST_SUITE_P(Fields, TrueColourFormat,
                         ::testing::Values(FormatCase{"ImageId", 0, 4, HeaderFault::imageId},
                                           FormatCase{"ColourMap", 1, 1, HeaderFault::colorMap},
                                           FormatCase{"Compressed", 2, 10, HeaderFault::imageType},
                                           FormatCase{"Mapped", 2, 1, HeaderFault::imageType},
                                           FormatCase{"Depth32", 16, 32, HeaderFault::pixelDepth},
                                           FormatCase{"Depth24", 16, 24, HeaderFault::none}),
                         [](const auto& info) { return info.param.name; });

// Here `value` is the number of bytes present, not a field's content. The cut is reported ahead of
// the other faults: with 16 bytes the pixel depth is missing too, yet the answer is cutShort. Even
// 17, lacking just the descriptor, is refused.
TEST(TrueColourFormat, RefusesAHeaderCutShort) {
  for (std::size_t present : {0u, 1u, 16u, 17u}) {
    const HeaderCheck check = checkTrueColour(headerFromBytes(firstBytes(present)));
    EXPECT_EQ(check.fault, HeaderFault::cutShort) << present;
    EXPECT_EQ(check.value, static_cast<int>(present));
  }
  EXPECT_EQ(checkTrueColour(headerFromBytes(kBand120)).fault, HeaderFault::none);
}

}  // namespace
}  // namespace bandcat
