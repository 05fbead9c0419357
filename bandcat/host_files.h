#pragma once
// The host file system as the glue needs it: band images to read, and a picture that is built
// aside and takes the output name only when it is complete.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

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
enum class FillOutcome { written, notFilled, writeFailed };

// Fills the room it is given (a row read straight into the file's buffer); false: not filled.
using RowFiller = std::function<bool(std::span<std::byte> room)>;

class CanvasFile {
 public:
  // Dropping a canvas that was not finished removes what was built; the output name is untouched.
  virtual ~CanvasFile() = default;
  // Extends the file by `length` zero bytes at the current position, space allocated, without
  // writing them; `unsupported` where the file system cannot.
  virtual ReserveOutcome reserveZeroed(std::int64_t length) = 0;
  virtual bool seek(std::int64_t offset) = 0;
  virtual bool write(std::span<const std::byte> bytes) = 0;
  // Writes `size` bytes that `fill` puts in place, or nothing when it does not fill them.
  virtual FillOutcome writeFilled(std::size_t size, const RowFiller& fill) = 0;
  // Flushes, closes and gives the picture the output name.
  virtual FinishOutcome finish() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<BandImage> openBand(const std::string& name) = 0;  // null: not opened
  virtual std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) = 0;
};

// The real file system; the picture is built in a temporary file in the output's directory.
std::unique_ptr<FileSystem> hostFileSystem();

// A closed pipe or a file-size limit then fails the call instead of ending the process, and a
// terminating signal (Ctrl-C, a hang-up, kill) removes the unfinished picture before it ends it.
void handleSignals();

// A standard stream that bandcat was started without keeps its place, so that the picture
// never takes it and receives the messages. Called before any file is opened.
void reserveClosedStandardStreams();

}  // namespace bandcat
