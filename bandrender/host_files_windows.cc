// The host file system on Windows: the picture read at offsets through a file handle, the band
// image built through the whole-file replacement.
#include <windows.h>

#include <algorithm>

#include "bandrender/host_files.h"
#include "common/dos_text_windows.h"
#include "common/file_status_windows.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace {

using bandfarm::FileStatus;

// ReadFile and WriteFile move at most a DWORD's worth per call; this much is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
}

class HostPicture : public RenderedPicture {
 public:
  HostPicture(HANDLE file, std::int64_t size) : file_(file), size_(size) {}
  ~HostPicture() override { ::CloseHandle(file_); }
  HostPicture(const HostPicture&) = delete;
  HostPicture& operator=(const HostPicture&) = delete;
  HostPicture(HostPicture&&) = delete;
  HostPicture& operator=(HostPicture&&) = delete;

  std::int64_t size() const override { return size_; }

  bool readAt(std::int64_t offset, std::span<std::byte> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      OVERLAPPED position = at(offset + static_cast<std::int64_t>(done));
      DWORD got = 0;
      const auto wanted = static_cast<DWORD>(std::min(into.size() - done, kLargestTransfer));
      if (::ReadFile(file_, into.data() + done, wanted, &got, &position) == 0 || got == 0) {
        return false;
      }
      done += got;
    }
    return true;
  }

 private:
  HANDLE file_;
  std::int64_t size_;
};

class HostBand : public BandFile {
 public:
  explicit HostBand(std::unique_ptr<bandfarm::ReplacementFile> file) : file_(std::move(file)) {}

  FileStatus write(std::span<const std::byte> bytes) override {
    const auto handle = reinterpret_cast<HANDLE>(file_->handle());
    while (!bytes.empty()) {
      DWORD put = 0;
      const auto wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
      if (::WriteFile(handle, bytes.data(), wanted, &put, nullptr) == 0) {
        return bandfarm::sortedSystemError(::GetLastError());
      }
      if (put == 0) return FileStatus::ShortTransfer;
      bytes = bytes.subspan(put);
    }
    return FileStatus::Ok;
  }

  FileStatus commit() override { return file_->commit(); }

 private:
  std::unique_ptr<bandfarm::ReplacementFile> file_;
};

class WindowsHostFiles : public HostFiles {
 public:
  // Only a plain file on a disk: not a reparse point, a directory, a pipe or a device.
  std::unique_ptr<RenderedPicture> openPicture(const std::string& path) override {
    const HANDLE file = ::CreateFileW(bandfarm::wideText(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    if (::GetFileInformationByHandle(file, &information) == 0 ||
        bandfarm::refusalByKind(::GetFileType(file), information.dwFileAttributes) !=
            FileStatus::Ok ||
        ::GetFileSizeEx(file, &size) == 0) {
      ::CloseHandle(file);
      return nullptr;
    }
    return std::make_unique<HostPicture>(file, size.QuadPart);
  }

  std::unique_ptr<BandFile> createBand(const std::string& path, FileStatus& status) override {
    std::unique_ptr<bandfarm::ReplacementFile> file =
        bandfarm::ReplacementFile::create(path, status);
    if (!file) return nullptr;
    return std::make_unique<HostBand>(std::move(file));
  }

  void removeBand(const std::string& path) override {
    // Only a file of ours: a directory, a reparse point or a device of that name stays.
    const std::wstring name = bandfarm::wideText(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                       FILE_ATTRIBUTE_DEVICE)) != 0) {
      return;
    }
    ::DeleteFileW(name.c_str());
  }
};

}  // namespace

std::unique_ptr<HostFiles> hostFiles() { return std::make_unique<WindowsHostFiles>(); }

// Writes to a closed pipe or a full disk already fail as calls on Windows.
void ignoreWriteSignals() {}

}  // namespace bandrender
