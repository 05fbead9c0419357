#pragma once
// The host file system as a band render needs it: the renderer's picture to read, the band
// image to build aside and put in place, an older band image to take away.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/file_status.h"

namespace bandrender {

class RenderedPicture {
 public:
  virtual ~RenderedPicture() = default;
  virtual std::int64_t size() const = 0;
  // Fills `into` from `offset`; false: a read error or the end of the file came first.
  virtual bool readAt(std::int64_t offset, std::span<std::byte> into) = 0;
};

class BandFile {
 public:
  virtual ~BandFile() = default;  // not committed: nothing under the band's name changes
  virtual bandfarm::FileStatus write(std::span<const std::byte> bytes) = 0;
  // Gives the complete file the band's name.
  virtual bandfarm::FileStatus commit() = 0;
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual std::unique_ptr<RenderedPicture> openPicture(const std::string& path) = 0;  // null: none
  virtual std::unique_ptr<BandFile> createBand(const std::string& path,
                                               bandfarm::FileStatus& status) = 0;
  // An older band image must not be glued in place of one that failed.
  virtual void removeBand(const std::string& path) = 0;
  // A small file replaced whole: a reader sees the older text or `text`, never a mix.
  virtual bandfarm::FileStatus replaceFile(const std::string& path, const std::string& text) = 0;
};

std::unique_ptr<HostFiles> hostFiles();

// A closed pipe or a file-size limit then fails the call instead of ending the process.
void ignoreWriteSignals();

}  // namespace bandrender
