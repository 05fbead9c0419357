// The host file calls on Windows: file handles; and the console control handler.

#include <windows.h>

#include <algorithm>

#include "bandcat/host_file_calls.h"
#include "bandcat/host_files.h"
#include "common/dos_text_windows.h"
#include "common/replacement_file.h"

namespace bandcat {
namespace host {

using bandfarm::FileHandle;

namespace {

// ReadFile and WriteFile move at most a DWORD's worth per call; this much is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

DWORD transferSize(std::size_t size) {
  return static_cast<DWORD>(std::min(size, kLargestTransfer));
}

}  // namespace

// A band image is a file on a disk: a pipe or a device (CON, a named pipe planted in the share)
// cannot be read twice as the first band image is. A directory opens (backup semantics), and
// its first read fails, as on POSIX.
bool openFileForReading(const std::string& name, FileHandle& file) {
  constexpr DWORD kFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN;
  const HANDLE opened = ::CreateFileW(bandfarm::wideText(name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      kFlags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  if (::GetFileType(opened) != FILE_TYPE_DISK) {
    ::CloseHandle(opened);
    return false;
  }
  file = reinterpret_cast<FileHandle>(opened);
  return true;
}

void closeFile(FileHandle file) { ::CloseHandle(handleOf(file)); }

std::optional<std::size_t> readSome(FileHandle file, std::span<std::byte> into) {
  DWORD got = 0;
  if (::ReadFile(handleOf(file), into.data(), transferSize(into.size()), &got, nullptr) == 0) {
    return std::nullopt;
  }
  return got;
}

std::size_t writeSomeAt(FileHandle file, std::int64_t offset, std::span<const std::byte> bytes) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD put = 0;
  if (::WriteFile(handleOf(file), bytes.data(), transferSize(bytes.size()), &put, &at) == 0) {
    return 0;
  }
  return put;
}

// The end of the file moves out over zeros whose clusters are allocated at once (so a full disk
// shows here) and that read back as zeros without being written.
ReserveOutcome reserveZeroed(FileHandle file, std::int64_t offset, std::int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = offset + length;
  if (::SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end) == 0) {
    return ReserveOutcome::failed;
  }
  return ReserveOutcome::reserved;
}

}  // namespace host

namespace {

// Ctrl-C, Ctrl-Break, the console closing, a log-off or shut-down: the unfinished picture goes,
// then the process ends as an uncaught Ctrl-C ends it (Wine's default handler gives 0 instead).
BOOL WINAPI removeUnfinishedPictureAndEnd(DWORD) {
  bandfarm::removeUnfinishedFiles();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

// Writes to a closed pipe or a full disk already fail as calls on Windows.
void handleSignals() { ::SetConsoleCtrlHandler(removeUnfinishedPictureAndEnd, TRUE); }

}  // namespace bandcat
