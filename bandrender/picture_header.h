#pragma once
// The 18-byte TGA header of the renderer's picture and of the band image made from it.
// POV-Ray 3.7 with +FT writes an uncompressed 24-bit true-colour picture of the whole size,
// without image ID or colour map, rows top-down (descriptor 0x20), followed by a TGA 2.0
// extension area and footer; only that kind is read, and its trailer is left behind.

#include <array>
#include <cstddef>
#include <span>

namespace bandrender {

inline constexpr std::size_t kHeaderSize = 18;
inline constexpr int kBytesPerPixel = 3;

using HeaderBytes = std::array<std::byte, kHeaderSize>;

enum class PictureFault { none, imageId, colourMap, imageType, pixelDepth, rowOrder, size };

struct PictureCheck {
  PictureFault fault = PictureFault::none;
  int value = 0;   // the offending field, or the picture's width
  int height = 0;  // the picture's height, for a wrong size
};

// Whether the renderer's picture is of the only kind read, `width` x `height` pixels.
PictureCheck checkRenderedPicture(const HeaderBytes& header, int width, int height);

// The band image's header: the picture's, with the y-origin at the band's start row.
HeaderBytes bandHeader(const HeaderBytes& pictureHeader, int startRow);

// The header POV-Ray would have written, for a band that is rendered by no one.
HeaderBytes emptyBandHeader(int width, int height, int startRow);

// The bytes of one row and the offset of a row in the picture, in file order.
std::size_t rowBytes(int width);
long long rowOffset(int width, int row);

}  // namespace bandrender
