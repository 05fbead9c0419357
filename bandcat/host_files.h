#pragma once
// The host file system as the glue needs it: band images to read, and a picture that is built
// aside and takes the output name only when it is complete.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/replacement_file.h"

namespace bandcat {

struct ReadOutcome {
  std::size_t bytes = 0;  // fewer than asked: the end of the file, unless failed
  bool failed = false;    // a read error, as opposed to the end
};

class BandImage {
 public:
  virtual ~BandImage() = default;
  // Fills `into` unless the file ends or a read error comes first.
  virtual ReadOutcome read(std::span<std::byte> into) = 0;
};

enum class ReserveOutcome { reserved, unsupported, failed };
enum class FinishOutcome { finished, writeFailed, nameRefused };

class CanvasFile {
 public:
  // Dropping a canvas that was not finished removes what was built; the output name is untouched.
  virtual ~CanvasFile() = default;
  // Makes the file `offset` + `length` bytes long, the new bytes zero and their space
  // allocated, without writing them; `unsupported` where the file system cannot.
  virtual ReserveOutcome reserveZeroed(std::int64_t offset, std::int64_t length) = 0;
  // Writes every byte of `bytes` at `offset`, or fails.
  virtual bool writeAt(std::int64_t offset, std::span<const std::byte> bytes) = 0;
  // Gives the picture the output name: flushed to the disk first where it replaces an older
  // picture, whose permission bits it keeps.
  virtual FinishOutcome finish() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<BandImage> openBand(const std::string& name) = 0;  // null: not opened
  // The name of an existing file that differs from `name` only in the case of its letters,
  // for a name completed with the default extension (POV-Ray writes ".tga"); `name` itself
  // when it exists or none does.
  virtual std::string nameIgnoringCase(const std::string& name) = 0;
  virtual std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) = 0;
};

// The real file system; the picture is built aside in the output's directory, without a name
// where the file system can (`mode` is the seam for the named way of NFS and SMB). It is one
// object for the whole run, so that no allocation stands between a run and its failure report.
FileSystem& hostFileSystem(bandfarm::AsideMode mode = bandfarm::AsideMode::unnamedWherePossible);

// A closed pipe or a file-size limit then fails the call instead of ending the process, and
// every signal whose default is to end the process (Ctrl-C, a hang-up, kill, a CPU-time limit,
// USR1, ALRM, ...) removes an unfinished picture that has a name before it ends it.
void handleSignals();

}  // namespace bandcat
