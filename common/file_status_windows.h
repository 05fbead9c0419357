// The Windows side of FileStatus: a GetLastError code sorted into the refusal reasons that the
// POSIX side gives for the same conditions, right after the call that set it, and the files
// that are refused by their kind. Only *_windows.cc files include this.
#pragma once

#include <windows.h>

#include "common/file_status.h"

namespace bandfarm {

FileStatus sortedSystemError(DWORD error);

// Ok for an ordinary disk file; SymbolicLink for a reparse point (a symbolic link or a
// junction, never written through); AccessDenied for a directory, a device or a pipe.
// fileType is GetFileType's, attributes those of GetFileInformationByHandle.
FileStatus refusalByKind(DWORD fileType, DWORD attributes);

}  // namespace bandfarm
