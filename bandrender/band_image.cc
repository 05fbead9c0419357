#include "bandrender/band_image.h"

#include <new>
#include <vector>

#include "bandrender/messages.h"
#include "bandrender/picture_header.h"

namespace bandrender {
namespace {

using bandfarm::FileStatus;

const std::string& rendererName(const RenderLine& line) { return line.renderer.front(); }

Failure bandNotWritten(const RenderLine& line, FileStatus status) {
  return FailureReport{messages::couldNotWriteBand(line.bandName, status)};
}

Failure checkPicture(const RenderLine& line, RenderedPicture& picture, HeaderBytes& header) {
  const long long needed = rowOffset(line.width, line.band.end);
  const std::int64_t size = picture.size();
  if (static_cast<std::size_t>(size) < kHeaderSize) {
    return FailureReport{messages::pictureCutShort(rendererName(line), size, needed)};
  }
  if (!picture.readAt(0, header)) {
    return FailureReport{messages::couldNotReadPicture(rendererName(line))};
  }
  const PictureCheck check = checkRenderedPicture(header, line.width, line.height);
  if (check.fault != PictureFault::none) {
    return FailureReport{messages::wrongPicture(rendererName(line), check, line.width,
                                                line.height)};
  }
  if (size < needed) {
    return FailureReport{messages::pictureCutShort(rendererName(line), size, needed)};
  }
  return std::nullopt;
}

}  // namespace

Failure cutBand(const RenderLine& line, RenderedPicture& picture, HostFiles& files) {
  HeaderBytes header{};
  if (Failure refused = checkPicture(line, picture, header)) return refused;

  std::vector<std::byte> row;
  try {
    row.resize(rowBytes(line.width));
  } catch (const std::bad_alloc&) {
    return bandNotWritten(line, FileStatus::Other);
  }
  FileStatus status = FileStatus::Ok;
  const std::unique_ptr<BandFile> band = files.createBand(line.bandPath, status);
  if (!band) return bandNotWritten(line, status);
  if (status = band->write(bandHeader(header, line.band.first)); status != FileStatus::Ok) {
    return bandNotWritten(line, status);
  }
  for (int r = line.band.first; r < line.band.end; ++r) {
    if (!picture.readAt(rowOffset(line.width, r), row)) {
      return FailureReport{messages::couldNotReadPicture(rendererName(line))};
    }
    if (status = band->write(row); status != FileStatus::Ok) return bandNotWritten(line, status);
  }
  if (status = band->commit(); status != FileStatus::Ok) return bandNotWritten(line, status);
  return std::nullopt;
}

Failure writeEmptyBand(const RenderLine& line, HostFiles& files) {
  FileStatus status = FileStatus::Ok;
  const std::unique_ptr<BandFile> band = files.createBand(line.bandPath, status);
  if (!band) return bandNotWritten(line, status);
  if (status = band->write(emptyBandHeader(line.width, line.height, line.band.first));
      status != FileStatus::Ok) {
    return bandNotWritten(line, status);
  }
  if (status = band->commit(); status != FileStatus::Ok) return bandNotWritten(line, status);
  return std::nullopt;
}

}  // namespace bandrender
