// The host file system under BANDJOBS's text files: the few file operations that output file
// 1 needs (DOS names become host paths in common/dos_names.h). Every refusal comes back as a FileStatus, sorted from
// the platform's reason right after the call; the caller decides what it means for the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_status.h"

namespace bandjobs {

using bandfarm::FileStatus;

using HostFileHandle = std::intptr_t;

struct OpenedFile {
  FileStatus status = FileStatus::Other;
  HostFileHandle handle = -1;
};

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
