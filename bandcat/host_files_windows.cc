// The host file system on Windows: file handles, the console control handler.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bandcat/host_files.h"
#include "common/replacement_file.h"

namespace bandcat {
namespace {

// Rows are gathered into large writes and read straight into that buffer, as on POSIX.
constexpr std::size_t kStreamBufferSize = std::size_t{1} << 20;
// A read request at least this long goes straight to the caller.
constexpr std::size_t kDirectReadSize = std::size_t{4} << 10;
// ReadFile and WriteFile move at most a DWORD's worth per call.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// Reads until `size` bytes have come, the file ends or a read error comes; false: an error.
bool readFully(HANDLE file, std::byte* into, std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(size - done, kLargestTransfer));
    if (::ReadFile(file, into + done, wanted, &got, nullptr) == 0) return false;
    if (got == 0) break;
    done += got;
  }
  return true;
}

// A write that moves fewer bytes than asked is a failure too.
bool writeFully(HANDLE file, const std::byte* from, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    const auto wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
    if (::WriteFile(file, from, wanted, &put, nullptr) == 0 || put == 0) return false;
    from += put;
    size -= put;
  }
  return true;
}

class HostBandImage : public BandImage {
 public:
  explicit HostBandImage(HANDLE file) : file_(file), buffer_(kStreamBufferSize) {}
  ~HostBandImage() override { ::CloseHandle(file_); }
  HostBandImage(const HostBandImage&) = delete;
  HostBandImage& operator=(const HostBandImage&) = delete;
  HostBandImage(HostBandImage&&) = delete;
  HostBandImage& operator=(HostBandImage&&) = delete;

  ReadOutcome read(std::span<std::byte> into) override {
    std::size_t done = takeBuffered(into);
    while (done < into.size() && !atEnd_) {
      const std::size_t wanted = into.size() - done;
      const bool direct = wanted >= kDirectReadSize;
      std::size_t count = 0;
      const bool read = direct ? readFully(file_, into.data() + done, wanted, count)
                               : readFully(file_, buffer_.data(), buffer_.size(), count);
      if (!read) return {done, true};
      if (count < (direct ? wanted : buffer_.size())) atEnd_ = true;
      if (direct) {
        done += count;
      } else {
        begin_ = 0;
        end_ = count;
        done += takeBuffered(into.subspan(done));
      }
    }
    return {done, false};
  }

 private:
  std::size_t takeBuffered(std::span<std::byte> into) {
    const std::size_t count = std::min(into.size(), end_ - begin_);
    std::memcpy(into.data(), buffer_.data() + begin_, count);
    begin_ += count;
    return count;
  }

  HANDLE file_;
  std::vector<std::byte> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
};

// The picture is a whole-file replacement: built under a hidden name beside the output, given
// the output's name only when complete, deleted on every other end.
class HostCanvasFile : public CanvasFile {
 public:
  explicit HostCanvasFile(std::unique_ptr<bandfarm::ReplacementFile> picture)
      : picture_(std::move(picture)),
        file_(reinterpret_cast<HANDLE>(picture_->handle())),
        buffer_(std::make_unique_for_overwrite<std::byte[]>(kStreamBufferSize)) {}

  // The end of the file moves out over zeros that are allocated and read back as zeros.
  ReserveOutcome reserveZeroed(std::int64_t length) override {
    if (!flush()) return ReserveOutcome::failed;
    LARGE_INTEGER end{};
    end.QuadPart = position_ + length;
    if (::SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) == 0) return ReserveOutcome::failed;
    const bool extended = ::SetEndOfFile(file_) != 0;
    if (!setPointer(position_) || !extended) return ReserveOutcome::failed;
    return ReserveOutcome::reserved;
  }

  bool seek(std::int64_t offset) override {
    if (offset == position_) return true;
    if (!flush() || !setPointer(offset)) return false;
    position_ = offset;
    return true;
  }

  bool write(std::span<const std::byte> bytes) override {
    const auto copy = [bytes](std::span<std::byte> room) {
      std::copy(bytes.begin(), bytes.end(), room.begin());
      return true;
    };
    return writeFilled(bytes.size(), copy) == FillOutcome::written;
  }

  FillOutcome writeFilled(std::size_t size, const RowFiller& fill) override {
    if (used_ + size > capacity_) {
      if (!flush()) return FillOutcome::writeFailed;
      if (size > capacity_) {
        buffer_ = std::make_unique_for_overwrite<std::byte[]>(size);
        capacity_ = size;
      }
    }
    if (!fill(std::span(buffer_.get() + used_, size))) return FillOutcome::notFilled;
    used_ += size;
    position_ += static_cast<std::int64_t>(size);
    return FillOutcome::written;
  }

  FinishOutcome finish() override {
    if (!flush()) return FinishOutcome::writeFailed;
    const bandfarm::FileStatus committed = picture_->commit();
    if (committed == bandfarm::FileStatus::Ok) return FinishOutcome::finished;
    if (committed == bandfarm::FileStatus::NoSpace ||
        committed == bandfarm::FileStatus::DeviceIoError) {
      return FinishOutcome::writeFailed;
    }
    return FinishOutcome::nameRefused;
  }

 private:
  bool setPointer(std::int64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    return ::SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) != 0;
  }

  bool flush() {
    const bool written = writeFully(file_, buffer_.get(), used_);
    used_ = 0;
    return written;
  }

  std::unique_ptr<bandfarm::ReplacementFile> picture_;
  HANDLE file_;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t capacity_ = kStreamBufferSize;
  std::size_t used_ = 0;
  std::int64_t position_ = 0;  // where the next write lands, buffered bytes included
};

// A band image is a file on a disk: a pipe or a device (CON, a named pipe planted in the share)
// cannot be read twice as the first band image is. A directory opens, and its first read
// fails, as on POSIX.
HANDLE openFileForReading(const std::string& name) {
  const HANDLE file =
      ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return nullptr;
  }
  return file;
}

class HostFileSystem : public FileSystem {
 public:
  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    const HANDLE file = openFileForReading(name);
    if (file == nullptr) return nullptr;
    return std::make_unique<HostBandImage>(file);
  }

  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    bandfarm::FileStatus status = bandfarm::FileStatus::Ok;
    std::unique_ptr<bandfarm::ReplacementFile> picture =
        bandfarm::ReplacementFile::create(outputName, status);
    if (!picture) return nullptr;
    return std::make_unique<HostCanvasFile>(std::move(picture));
  }
};

// Ctrl-C, Ctrl-Break, the console closing, a log-off or shut-down: the unfinished picture goes,
// then the default handler ends the process.
BOOL WINAPI removeUnfinishedPicture(DWORD) {
  bandfarm::removeUnfinishedFiles();
  return FALSE;
}

}  // namespace

std::unique_ptr<FileSystem> hostFileSystem() { return std::make_unique<HostFileSystem>(); }

// Files are opened as handles here, which never take a standard stream's place.
void reserveClosedStandardStreams() {}

// Writes to a closed pipe or a full disk already fail as calls on Windows.
void handleSignals() { ::SetConsoleCtrlHandler(removeUnfinishedPicture, TRUE); }

}  // namespace bandcat
