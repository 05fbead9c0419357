/*
 * Decodes the start of a band image into a TgaHeader and derives from it the band's placement, the
 * picture's own header and a verdict on the format. Bytes are kept as ints so that a missing one
 * (-1) stays distinct from a real 255. The functions share no state, and all but headerFromBytes
 * work on the header it makes.
 */
#include "bandcat/tga_header.h"

#include <algorithm>

namespace bandcat {
namespace {

constexpr int kEndOfFile = -1;

constexpr std::size_t kIdLength = 0;
constexpr std::size_t kColorMapType = 1;
constexpr std::size_t kImageType = 2;
constexpr std::size_t kYOrigin = 10;
constexpr std::size_t kWidth = 12;
constexpr std::size_t kHeight = 14;
constexpr std::size_t kPixelDepth = 16;

constexpr int kUncompressedTrueColour = 2;
constexpr int kTrueColourDepth = 24;

// A byte copied unchanged: the end-of-file value lands as 255, as a char write makes it.
std::byte copiedByte(int value) { return static_cast<std::byte>(value & 0xFF); }

void putField16(std::array<std::byte, kHeaderSize>& bytes, std::size_t offset, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::byte>(bits & 0xFF);
  bytes[offset + 1] = static_cast<std::byte>(bits >> 8);
}

}  // namespace

TgaHeader headerFromBytes(std::span<const std::byte> firstBytes) {
  TgaHeader header;
  header.bytesPresent = std::min(firstBytes.size(), kHeaderSize);
  // Filling first leaves the marker in each place that the loop does not reach; input beyond 18
  // bytes is ignored.
  header.bytes.fill(kEndOfFile);
  for (std::size_t i = 0; i < header.bytesPresent; ++i) {
    header.bytes[i] = std::to_integer<int>(firstBytes[i]);
  }
  return header;
}

std::int16_t headerField16(const TgaHeader& header, std::size_t offset) {
  const int low = header.bytes[offset];
  // Only the high byte is masked. 0x80, 0x02 gives 128 + 512 = 640; with both missing, -1 + 65280
  // = 65279, which reads as -257.
  const int high = header.bytes[offset + 1] & 0xFF;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low + 256 * high));
}

BandHeader readBandHeader(const TgaHeader& header) {
  return {headerField16(header, kYOrigin), headerField16(header, kWidth),
          headerField16(header, kHeight)};
}

CanvasHeader copyHeader(const TgaHeader& first) {
  CanvasHeader canvas;
  std::transform(first.bytes.begin(), first.bytes.end(), canvas.bytes.begin(), copiedByte);
  canvas.width = headerField16(first, kWidth);
  canvas.height = headerField16(first, kHeight);
  putField16(canvas.bytes, kYOrigin, 0);
  // Keeps the bytes in step with canvas.width when the field was missing: the plain copy holds FF
  // FF, while -257 is stored as FF FE.
  putField16(canvas.bytes, kWidth, canvas.width);
  putField16(canvas.bytes, kHeight, canvas.height);
  return canvas;
}

HeaderCheck checkTrueColour(const TgaHeader& header) {
  const auto& b = header.bytes;
  // Must come first: in a short header the later tests would report the marker -1 as a field's
  // value.
  if (header.bytesPresent < kHeaderSize) {
    return {HeaderFault::cutShort, static_cast<int>(header.bytesPresent)};
  }
  if (b[kIdLength] != 0) return {HeaderFault::imageId, b[kIdLength]};
  if (b[kColorMapType] != 0) return {HeaderFault::colorMap, b[kColorMapType]};
  if (b[kImageType] != kUncompressedTrueColour) return {HeaderFault::imageType, b[kImageType]};
  if (b[kPixelDepth] != kTrueColourDepth) return {HeaderFault::pixelDepth, b[kPixelDepth]};
  return {};
}

}  // namespace bandcat
