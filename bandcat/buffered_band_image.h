#pragma once
// What the band images and the canvas of every platform share above the platform's own reads:
// the buffering of small reads, and the sorting of a commit's outcome.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "bandcat/host_files.h"
#include "common/file_status.h"

namespace bandcat {

// A band image read through one platform call: small requests (the rows of a narrow band) are
// gathered into larger reads, large ones and the header go straight to the caller, so that the
// rows behind the header land in place.
class BufferedBandImage : public BandImage {
 public:
  ReadOutcome read(std::span<std::byte> into) final;

 protected:
  // Reads until `into` is full or the file ends: the bytes read, or nothing on a read error.
  virtual std::optional<std::size_t> readFully(std::span<std::byte> into) = 0;

 private:
  std::size_t takeBuffered(std::span<std::byte> into);

  std::unique_ptr<std::byte[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool firstRead_ = true;
};

// What the commit of a picture built aside means for the glue.
FinishOutcome finishOutcomeOf(bandfarm::FileStatus committed);

}  // namespace bandcat
