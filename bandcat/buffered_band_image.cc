#include "bandcat/buffered_band_image.h"

#include <algorithm>
#include <cstring>

namespace bandcat {
namespace {

constexpr std::size_t kReadBufferSize = std::size_t{64} << 10;
// Reads cost little per call: a request at least this long is not copied through the buffer.
constexpr std::size_t kDirectReadSize = std::size_t{4} << 10;

}  // namespace

ReadOutcome BufferedBandImage::read(std::span<std::byte> into) {
  std::size_t done = takeBuffered(into);
  while (done < into.size() && !atEnd_) {
    const std::size_t wanted = into.size() - done;
    // The header is read alone, so that the rows behind it go straight to their place.
    const bool direct = wanted >= kDirectReadSize || firstRead_;
    firstRead_ = false;
    if (!direct && !buffer_) buffer_ = std::make_unique_for_overwrite<std::byte[]>(kReadBufferSize);
    const std::span<std::byte> target =
        direct ? into.subspan(done) : std::span<std::byte>(buffer_.get(), kReadBufferSize);
    const std::optional<std::size_t> got = readFully(target);
    if (!got) return {done, true};
    if (*got < target.size()) atEnd_ = true;
    if (direct) {
      done += *got;
    } else {
      begin_ = 0;
      end_ = *got;
      done += takeBuffered(into.subspan(done));
    }
  }
  return {done, false};
}

std::size_t BufferedBandImage::takeBuffered(std::span<std::byte> into) {
  const std::size_t count = std::min(into.size(), end_ - begin_);
  if (count == 0) return 0;
  std::memcpy(into.data(), buffer_.get() + begin_, count);
  begin_ += count;
  return count;
}

FinishOutcome finishOutcomeOf(bandfarm::FileStatus committed) {
  switch (committed) {
    case bandfarm::FileStatus::Ok:
      return FinishOutcome::finished;
    case bandfarm::FileStatus::NoSpace:
    case bandfarm::FileStatus::ShortTransfer:
    case bandfarm::FileStatus::DeviceIoError:
      return FinishOutcome::writeFailed;
    default:
      return FinishOutcome::nameRefused;
  }
}

}  // namespace bandcat
