/*
 * Cuts one band out of a picture that arrives in pieces of any size. BandCutter keeps its place in
 * received_, the offset of the next byte in the whole picture: take collects and checks the
 * header, writes the band's own header, then passes on only the bytes that fall into the band's
 * rows. The first failure stays in failed_, stops further writing and is what finish returns. Call
 * take for each piece in order, then finish once, which alone commits the band.
 */
#include "bandrender/band_image.h"

#include <algorithm>

#include "bandrender/messages.h"
#include "bandrender/picture_header.h"

namespace bandrender {
namespace {

using bandfarm::FileStatus;

// The renderer command must hold at least one entry, since front() on an empty one is undefined.
const std::string& rendererName(const RenderLine& line) { return line.renderer.front(); }

std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

}  // namespace

Failure bandNotWritten(const RenderLine& line, FileStatus status) {
  return FailureReport{messages::couldNotWriteBand(line.bandName, status)};
}

void BandCutter::take(std::string_view bytes) {
  if (received_ < static_cast<long long>(kHeaderSize)) takeHeader(bytes);
  // Tested after takeHeader, which may have just failed on a wrong header or on writing the
  // band's.
  if (!failed_) keepBandRows(bytes);
  // takeHeader has already counted and cut off its share: of a 100-byte piece that brings the last
  // 10 header bytes, only 90 are added here.
  received_ += static_cast<long long>(bytes.size());
}

// Collects the header, checks it once it is whole and starts the band with its own.
void BandCutter::takeHeader(std::string_view& bytes) {
  const auto at = static_cast<std::size_t>(received_);
  const std::size_t count = std::min(bytes.size(), kHeaderSize - at);
  std::copy_n(bytesOf(bytes).begin(), count, header_.begin() + at);
  received_ += static_cast<long long>(count);
  bytes.remove_prefix(count);
  if (received_ < static_cast<long long>(kHeaderSize)) return;
  const PictureCheck check = checkRenderedPicture(header_, line_.width, line_.height);
  if (check.fault != PictureFault::none) {
    failed_ = FailureReport{
        messages::wrongPicture(rendererName(line_), check, line_.width, line_.height)};
    return;
  }
  write(bandHeader(header_, line_.band.first));
}

// Writes the part of `bytes`, which come at `received_` in the picture, that holds band rows.
void BandCutter::keepBandRows(std::string_view bytes) {
  // The overlap of the piece with the band: at offset 1000, a piece of 500 bytes and a band from
  // 1200 to 3000 give first 1200 and end 1500, so 300 bytes are written from position 200 of the
  // piece.
  const long long first = std::max(received_, rowOffset(line_.width, line_.band.first));
  const long long end = std::min(received_ + static_cast<long long>(bytes.size()),
                                 rowOffset(line_.width, line_.band.end));
  if (first >= end) return;
  write(bytesOf(bytes.substr(static_cast<std::size_t>(first - received_),
                             static_cast<std::size_t>(end - first))));
}

void BandCutter::write(std::span<const std::byte> bytes) {
  if (const FileStatus status = band_.write(bytes); status != FileStatus::Ok) {
    failed_ = bandNotWritten(line_, status);
  }
}

Failure BandCutter::finish() {
  if (failed_) return failed_;
  if (received_ == 0) return FailureReport{messages::noPicture(rendererName(line_))};
  // Measured to the end of the band, not of the picture: a picture that breaks off after the
  // band's last row is still good enough.
  const long long needed = rowOffset(line_.width, line_.band.end);
  if (received_ < needed) {
    return FailureReport{messages::pictureCutShort(rendererName(line_), received_, needed)};
  }
  if (const FileStatus status = band_.commit(); status != FileStatus::Ok) {
    return bandNotWritten(line_, status);
  }
  return std::nullopt;
}

Failure writeEmptyBand(const RenderLine& line, BandFile& band) {
  FileStatus status = band.write(emptyBandHeader(line.width, line.height, line.band.first));
  // A failed write skips the commit, so a broken header never gets the band's name.
  if (status == FileStatus::Ok) status = band.commit();
  if (status != FileStatus::Ok) return bandNotWritten(line, status);
  return std::nullopt;
}

}  // namespace bandrender
