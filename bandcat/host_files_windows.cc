// The host file system on Windows: file handles, the console control handler.

#include <windows.h>

#include <algorithm>
#include <optional>

#include "bandcat/buffered_band_image.h"
#include "bandcat/host_files.h"
#include "common/dos_names.h"
#include "common/dos_text_windows.h"
#include "common/replacement_file.h"

namespace bandcat {
namespace {

// ReadFile and WriteFile move at most a DWORD's worth per call; this much is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// Reads until `size` bytes have come, the file ends or a read error comes; false: an error.
bool readUntilFull(HANDLE file, std::byte* into, std::size_t size, std::size_t& done) {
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

class HostBandImage : public BufferedBandImage {
 public:
  explicit HostBandImage(HANDLE file) : file_(file) {}
  ~HostBandImage() override { ::CloseHandle(file_); }
  HostBandImage(const HostBandImage&) = delete;
  HostBandImage& operator=(const HostBandImage&) = delete;
  HostBandImage(HostBandImage&&) = delete;
  HostBandImage& operator=(HostBandImage&&) = delete;

 private:
  std::optional<std::size_t> readFully(std::span<std::byte> into) override {
    std::size_t done = 0;
    if (!readUntilFull(file_, into.data(), into.size(), done)) return std::nullopt;
    return done;
  }

  HANDLE file_;
};

// The picture is built aside and moved over the output name only when it is complete, so an
// older picture of that name stays until the new one replaces it whole.
class HostCanvasFile : public CanvasFile {
 public:
  explicit HostCanvasFile(std::unique_ptr<bandfarm::ReplacementFile> file)
      : file_(std::move(file)), handle_(reinterpret_cast<HANDLE>(file_->handle())) {}

  // The end of the file moves out over zeros whose clusters are allocated at once (so a full
  // disk shows here) and that read back as zeros without being written.
  ReserveOutcome reserveZeroed(std::int64_t offset, std::int64_t length) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = offset + length;
    if (::SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end) == 0) {
      return ReserveOutcome::failed;
    }
    return ReserveOutcome::reserved;
  }

  bool writeAt(std::int64_t offset, std::span<const std::byte> bytes) override {
    const std::byte* from = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
      DWORD put = 0;
      const auto wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
      if (::WriteFile(handle_, from, wanted, &put, &at) == 0 || put == 0) return false;
      from += put;
      offset += put;
      size -= put;
    }
    return true;
  }

  FinishOutcome finish() override { return finishOutcomeOf(file_->commit()); }

 private:
  std::unique_ptr<bandfarm::ReplacementFile> file_;
  HANDLE handle_;
};

// A band image is a file on a disk: a pipe or a device (CON, a named pipe planted in the share)
// cannot be read twice as the first band image is. A directory opens (backup semantics), and
// its first read fails, as on POSIX.
HANDLE openFileForReading(const std::string& name) {
  constexpr DWORD kFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN;
  const HANDLE file = ::CreateFileW(bandfarm::wideText(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    kFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return nullptr;
  }
  return file;
}

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(bandfarm::AsideMode mode) : mode_(mode) {}

  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    const HANDLE file = openFileForReading(name);
    if (file == nullptr) return nullptr;
    return std::make_unique<HostBandImage>(file);
  }

  std::string nameIgnoringCase(const std::string& name) override {
    return bandfarm::pathIgnoringCase(name);
  }

  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    bandfarm::FileStatus status = bandfarm::FileStatus::Ok;
    std::unique_ptr<bandfarm::ReplacementFile> file =
        bandfarm::ReplacementFile::create(outputName, status, mode_);
    if (!file) return nullptr;
    return std::make_unique<HostCanvasFile>(std::move(file));
  }

 private:
  bandfarm::AsideMode mode_;
};

// Ctrl-C, Ctrl-Break, the console closing, a log-off or shut-down: the unfinished picture goes,
// then the process ends as an uncaught Ctrl-C ends it (Wine's default handler gives 0 instead).
BOOL WINAPI removeUnfinishedPictureAndEnd(DWORD) {
  bandfarm::removeUnfinishedFiles();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

// The two ways of building aside are one on Windows: always under a hidden name.
FileSystem& hostFileSystem(bandfarm::AsideMode mode) {
  static HostFileSystem unnamedWherePossible(bandfarm::AsideMode::unnamedWherePossible);
  static HostFileSystem namedOnly(bandfarm::AsideMode::namedOnly);
  return mode == bandfarm::AsideMode::namedOnly ? namedOnly : unnamedWherePossible;
}

// Writes to a closed pipe or a full disk already fail as calls on Windows.
void handleSignals() { ::SetConsoleCtrlHandler(removeUnfinishedPictureAndEnd, TRUE); }

}  // namespace bandcat
