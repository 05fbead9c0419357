// The host file system under BANDJOBS's text files: DOS drives, host paths and the few file
// operations that output file 1 needs. Every refusal comes back as a FileStatus, sorted from
// the platform's reason right after the call; the caller decides what it means for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bandjobs {

enum class FileStatus {
  Ok,
  DirectoryMissing,  // a directory of the path does not exist
  FileMissing,       // the directory exists, the file does not
  SymbolicLink,      // the file itself is a symbolic link, which is never written through
  AccessDenied,      // no right to it: read-only, immutable, a directory of that name
  WriteProtected,    // a read-only medium, or the file is busy or locked
  NoFreeHandle,
  NoSpace,           // the medium or the quota is full, or the file would grow too large
  ShortTransfer,     // the medium took fewer bytes than it was handed, without a reason
  NameTooLong,
  DeviceIoError,
  NoDevice,
  Other,
};

using HostFileHandle = std::intptr_t;

struct OpenedFile {
  FileStatus status = FileStatus::Other;
  HostFileHandle handle = -1;
};

// Both "\" and "/" separate directories in a DOS name.
constexpr std::string_view kDirectorySeparators = "\\/";
constexpr bool isDirectorySeparator(char character) {
  return kDirectorySeparators.find(character) != std::string_view::npos;
}

// The host directory that stands for DOS drive `driveLetter` (either case): its root and its
// current directory. Nothing when the drive does not exist.
std::optional<std::string> dosDriveRoot(char driveLetter);

// The host path of a DOS path without its drive: below driveRoot when a drive was named (a
// path that does not begin at the root starts at the drive's current directory, its root),
// else as it stands; each separator becomes the host's own.
std::string hostPath(const std::optional<std::string>& driveRoot, std::string_view path);

// Opens an existing file for writing only, without creating it and without following a
// symbolic link; its content stays until it is cut.
OpenedFile openExistingForWriting(const std::string& path);
// Creates a new, empty, ordinary file and closes it again.
FileStatus createEmptyFile(const std::string& path);
// Cuts the file to length 0.
FileStatus truncateToEmpty(HostFileHandle handle);
// Writes every byte at the current position; ShortTransfer or NoSpace when the medium
// takes fewer.
FileStatus writeBytes(HostFileHandle handle, std::string_view bytes);
FileStatus closeFile(HostFileHandle handle);
// Removes a file (never what a symbolic link points to); best effort.
void removeFile(const std::string& path);

}  // namespace bandjobs
