#pragma once
// The host file system as a band render needs it: the band image to build aside and put in
// place, an older band image to take away, the progress file to replace.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/file_status.h"

namespace bandrender {

class BandFile {
 public:
  virtual ~BandFile() = default;  // not committed: nothing under the band's name changes
  virtual bandfarm::FileStatus write(std::span<const std::byte> bytes) = 0;
  // Gives the complete file the band's name.
  virtual bandfarm::FileStatus commit() = 0;
};

// What a name is on the disk, as far as a band image under it matters.
enum class NameKind { none, plainFile, symbolicLink, directory, fifo, otherSpecial };

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual std::unique_ptr<BandFile> createBand(const std::string& path,
                                               bandfarm::FileStatus& status) = 0;
  virtual NameKind kindOf(const std::string& path) = 0;
  // An older band image must not be glued in place of one that failed; Ok also when there is
  // none, or no plain file of that name, which stays.
  virtual bandfarm::FileStatus removeBand(const std::string& path) = 0;
  // A small file replaced whole: a reader sees the older text or `text`, never a mix.
  virtual bandfarm::FileStatus replaceFile(const std::string& path, const std::string& text) = 0;
  // The record that `path` gets when an ending signal stops the render before the next call:
  // `textBeforeTime`, then the time of the stop (renderProgressTextBeforeTime). An empty text:
  // none, the file stays as it is.
  virtual void keepStoppedRecord(const std::string& path, const std::string& textBeforeTime) = 0;
};

std::unique_ptr<HostFiles> hostFiles();

// From here on a closed pipe or a file-size limit fails the call instead of ending the process,
// and whatever else would end it (a stop request; on POSIX every signal that can be caught)
// first stops the renderer, removes the unfinished files and writes the stopped record that is
// kept. Call once, at the start.
void handleSignals();

}  // namespace bandrender
