// The host file system on Windows: native drive letters and paths, names as code page 437.
#include <windows.h>

#include "bandjobs/dos_text_windows.h"
#include "bandjobs/file_refusals_windows.h"
#include "bandjobs/host_files.h"

namespace bandjobs {
namespace {

HANDLE handleOf(HostFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
HostFileHandle hostHandle(HANDLE handle) { return reinterpret_cast<HostFileHandle>(handle); }

// What the handle is: a file of the disk, or something that is no batch file (a symbolic link
// opened as itself, a directory, a device such as NUL or CON, a pipe).
FileStatus kindOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  const DWORD fileType = GetFileType(handle);
  if (fileType != FILE_TYPE_DISK) return refusalByKind(fileType, 0);
  if (!GetFileInformationByHandle(handle, &information)) return sortedSystemError(GetLastError());
  return refusalByKind(fileType, information.dwFileAttributes);
}

}  // namespace

// FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link itself, which is then refused: in a
// shared directory anyone may plant one. Others may read and write the file meanwhile, as on
// POSIX.
OpenedFile openExistingForWriting(const std::string& path) {
  const HANDLE handle = CreateFileW(wideText(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {sortedSystemError(GetLastError()), -1};
  const FileStatus kind = kindOf(handle);
  if (kind != FileStatus::Ok) {
    CloseHandle(handle);
    return {kind, -1};
  }
  return {FileStatus::Ok, hostHandle(handle)};
}

FileStatus createEmptyFile(const std::string& path) {
  const HANDLE handle = CreateFileW(wideText(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return sortedSystemError(GetLastError());
  return closeFile(hostHandle(handle));
}

// The length alone: the file position stays where it was, as ftruncate leaves it.
FileStatus truncateToEmpty(HostFileHandle handle) {
  FILE_END_OF_FILE_INFO end{};
  if (SetFileInformationByHandle(handleOf(handle), FileEndOfFileInfo, &end, sizeof end)) {
    return FileStatus::Ok;
  }
  return sortedSystemError(GetLastError());
}

FileStatus writeBytes(HostFileHandle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handleOf(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return sortedSystemError(GetLastError());
    }
    if (written == 0) return FileStatus::ShortTransfer;
    bytes.remove_prefix(written);
  }
  return FileStatus::Ok;
}

FileStatus closeFile(HostFileHandle handle) {
  return CloseHandle(handleOf(handle)) ? FileStatus::Ok : sortedSystemError(GetLastError());
}

// DeleteFile removes a symbolic link itself, never what it points to.
void removeFile(const std::string& path) { DeleteFileW(wideText(path).c_str()); }

}  // namespace bandjobs
