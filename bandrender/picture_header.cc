/*
 * Checks the header of a rendered picture, makes band headers from it or from nothing, and works
 * out where rows lie. The check and the header made from nothing use the same constants, so both
 * hold to one format. The row arithmetic relies on that check: without image ID and colour map the
 * pixels start right after the header.
 */
#include "bandrender/picture_header.h"

#include <cstdint>

namespace bandrender {
namespace {

// Field offsets: "1 1 1 2 2 1 2 2 2 2 1 1".
constexpr std::size_t kIdLength = 0;
constexpr std::size_t kColourMapType = 1;
constexpr std::size_t kImageType = 2;
// The sizes before it add up: 3 single bytes, 5 for the colour map, 2 for the x-origin.
constexpr std::size_t kYOrigin = 10;
constexpr std::size_t kWidth = 12;
constexpr std::size_t kHeight = 14;
constexpr std::size_t kPixelDepth = 16;
constexpr std::size_t kDescriptor = 17;

constexpr int kUncompressedTrueColour = 2;
constexpr int kTrueColourDepth = 24;
// Compared as the whole byte, so a descriptor with any further bit set, such as 0x28, is refused
// too.
constexpr int kTopDownRows = 0x20;  // bit 5: the first row in the file is the top one

int byteAt(const HeaderBytes& header, std::size_t offset) {
  return std::to_integer<int>(header[offset]);
}

// Low byte first: the bytes 0x80 0x02 give 128 + 256 * 2 = 640.
int field16(const HeaderBytes& header, std::size_t offset) {
  return byteAt(header, offset) + 256 * byteAt(header, offset + 1);
}

// The reverse of field16(). Only 0 to 65535 survives; 65536 would be stored as 0.
void putField16(HeaderBytes& header, std::size_t offset, int value) {
  const auto bits = static_cast<std::uint16_t>(value);
  header[offset] = static_cast<std::byte>(bits & 0xFF);
  header[offset + 1] = static_cast<std::byte>(bits >> 8);
}

}  // namespace

// The first fault found is the one reported, and the size comes last, once the format is known to
// fit.
PictureCheck checkRenderedPicture(const HeaderBytes& header, int width, int height) {
  if (const int id = byteAt(header, kIdLength); id != 0) return {PictureFault::imageId, id};
  if (const int map = byteAt(header, kColourMapType); map != 0) {
    return {PictureFault::colourMap, map};
  }
  if (const int type = byteAt(header, kImageType); type != kUncompressedTrueColour) {
    return {PictureFault::imageType, type};
  }
  if (const int depth = byteAt(header, kPixelDepth); depth != kTrueColourDepth) {
    return {PictureFault::pixelDepth, depth};
  }
  if (const int descriptor = byteAt(header, kDescriptor); descriptor != kTopDownRows) {
    return {PictureFault::rowOrder, descriptor};
  }
  const int pictureWidth = field16(header, kWidth);
  const int pictureHeight = field16(header, kHeight);
  if (pictureWidth != width || pictureHeight != height) {
    return {PictureFault::size, pictureWidth, pictureHeight};
  }
  return {};
}

// Only the y-origin changes; the height stays that of the whole picture, not the number of rows in
// the band.
HeaderBytes bandHeader(const HeaderBytes& pictureHeader, int startRow) {
  HeaderBytes band = pictureHeader;
  putField16(band, kYOrigin, startRow);
  return band;
}

// The zeros of the fresh array already say no image ID, no colour map and x-origin 0.
HeaderBytes emptyBandHeader(int width, int height, int startRow) {
  HeaderBytes header{};
  header[kImageType] = static_cast<std::byte>(kUncompressedTrueColour);
  putField16(header, kYOrigin, startRow);
  putField16(header, kWidth, width);
  putField16(header, kHeight, height);
  header[kPixelDepth] = static_cast<std::byte>(kTrueColourDepth);
  header[kDescriptor] = static_cast<std::byte>(kTopDownRows);
  return header;
}

std::size_t rowBytes(int width) { return static_cast<std::size_t>(width) * kBytesPerPixel; }

// Widened before multiplying, as the product can pass the range of int. Row 100 at width 640 lies
// at 18 + 100 * 640 * 3 = 192018.
long long rowOffset(int width, int row) {
  return static_cast<long long>(kHeaderSize) + static_cast<long long>(row) * width * kBytesPerPixel;
}

}  // namespace bandrender
