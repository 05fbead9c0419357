// Windows' reasons for a refused file operation sorted into the FileStatus values that the
// POSIX layer gives for the same conditions, and the files that are refused by their kind.
#pragma once

#include <windows.h>

#include "common/file_status.h"

namespace bandjobs {

// A GetLastError code, right after the call that set it.
bandfarm::FileStatus sortedSystemError(DWORD error);

// Ok for an ordinary disk file; SymbolicLink for a reparse point (a symbolic link or a
// junction, never written through); AccessDenied for a directory, a device or a pipe.
bandfarm::FileStatus refusalByKind(DWORD fileType, DWORD attributes);

}  // namespace bandjobs
