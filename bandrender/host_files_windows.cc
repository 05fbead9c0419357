// The host file calls on Windows: file handles, reads at offsets through OVERLAPPED, the last
// error sorted where it is set.
#include <windows.h>

#include <algorithm>

#include "bandrender/host_file_calls.h"
#include "bandrender/host_files.h"
#include "common/dos_text_windows.h"
#include "common/file_status_windows.h"

namespace bandrender {
namespace host {
namespace {

// ReadFile and WriteFile move at most a DWORD's worth per call; this much is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return position;
}

}  // namespace

using bandfarm::FileHandle;
using bandfarm::FileStatus;

// Only a plain file on a disk: not a reparse point, a directory, a pipe or a device.
bool openPlainFile(const std::string& path, FileHandle& file, std::int64_t& size) {
  const HANDLE handle = ::CreateFileW(bandfarm::wideText(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  LARGE_INTEGER fileSize{};
  if (::GetFileInformationByHandle(handle, &information) == 0 ||
      bandfarm::refusalByKind(::GetFileType(handle), information.dwFileAttributes) !=
          FileStatus::Ok ||
      ::GetFileSizeEx(handle, &fileSize) == 0) {
    ::CloseHandle(handle);
    return false;
  }
  file = reinterpret_cast<FileHandle>(handle);
  size = fileSize.QuadPart;
  return true;
}

void closeFile(FileHandle file) { ::CloseHandle(reinterpret_cast<HANDLE>(file)); }

std::size_t readSomeAt(FileHandle file, std::int64_t offset, std::span<std::byte> into) {
  OVERLAPPED position = at(offset);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min(into.size(), kLargestTransfer));
  if (::ReadFile(reinterpret_cast<HANDLE>(file), into.data(), wanted, &got, &position) == 0) {
    return 0;
  }
  return got;
}

FileStatus writeSome(FileHandle file, std::span<const std::byte> bytes, std::size_t& put) {
  DWORD written = 0;
  const auto wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
  if (::WriteFile(reinterpret_cast<HANDLE>(file), bytes.data(), wanted, &written, nullptr) == 0) {
    return bandfarm::sortedSystemError(::GetLastError());
  }
  put = written;
  return FileStatus::Ok;
}

void removePlainFile(const std::string& path) {
  // A reparse point or a device of that name stays too.
  const std::wstring name = bandfarm::wideText(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                     FILE_ATTRIBUTE_DEVICE)) != 0) {
    return;
  }
  ::DeleteFileW(name.c_str());
}

}  // namespace host

// Writes to a closed pipe or a full disk already fail as calls on Windows.
void ignoreWriteSignals() {}

}  // namespace bandrender
