// The reasons why a file operation was refused, sorted from the platform's own codes right after
// the call that gave them; each program decides what a reason means for its run.
#pragma once

namespace bandfarm {

enum class FileStatus {
  Ok,
  DirectoryMissing,  // a directory of the path does not exist
  FileMissing,       // the directory exists, the file does not
  SymbolicLink,      // the file itself is a symbolic link, which is never written through
  AccessDenied,      // no right to it: read-only, immutable, a directory or FIFO of that name
  WriteProtected,    // a read-only medium, or the file is busy or locked
  NoFreeHandle,
  NoSpace,           // the medium or the quota is full, or the file would grow too large
  ShortTransfer,     // the medium took fewer bytes than it was handed, without a reason
  NameTooLong,
  DeviceIoError,
  NoDevice,
  Other,
};

}  // namespace bandfarm
