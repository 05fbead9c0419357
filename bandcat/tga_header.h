#pragma once
// The 18-byte TGA header of a band image and of the picture, as the glue reads and writes it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bandcat {

inline constexpr std::size_t kHeaderSize = 18;
inline constexpr int kBytesPerPixel = 3;

// The header bytes as read; a byte past the end of the file holds the end-of-file value -1.
struct TgaHeader {
  std::array<int, kHeaderSize> bytes{};
  std::size_t bytesPresent = 0;
};

TgaHeader headerFromBytes(std::span<const std::byte> firstBytes);

// Little-endian, formed in 16-bit arithmetic as low + 256 * (high mod 256), read signed; so a
// missing high byte counts 255 * 256 and a missing low byte -1.
std::int16_t headerField16(const TgaHeader& header, std::size_t offset);

// What places a band's rows.
struct BandHeader {
  std::int16_t startRow = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
};

BandHeader readBandHeader(const TgaHeader& header);

// The picture's header: the first band image's bytes with the y-origin set to 0.
struct CanvasHeader {
  std::array<std::byte, kHeaderSize> bytes{};
  std::int16_t width = 0;
  std::int16_t height = 0;
};

CanvasHeader copyHeader(const TgaHeader& first);

// Why a header is not one of an uncompressed 24-bit true-colour image without image ID and
// colour map, the only kind whose rows can be glued.
enum class HeaderFault { none, cutShort, imageId, colorMap, imageType, pixelDepth };

struct HeaderCheck {
  HeaderFault fault = HeaderFault::none;
  int value = 0;  // the offending field's value, or the bytes present when cut short
};

HeaderCheck checkTrueColour(const TgaHeader& header);

}  // namespace bandcat
