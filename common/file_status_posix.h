// The POSIX side of FileStatus: errno sorted into refusal reasons right after the call that
// set it, and the looks at a path that the sorting needs. Only *_posix.cc files include this.
#pragma once

#include <string>

#include "common/file_status.h"

namespace bandfarm {

// The reasons that mean the same whatever the call was.
FileStatus sortedErrno(int error);

// The reasons of a call that names `path`: Linux gives ENOENT for a missing file and for a
// missing directory alike, and ELOOP for a link refused by O_NOFOLLOW and for a link loop in
// the directories, so the path itself tells them apart.
FileStatus sortedPathErrno(int error, const std::string& path);

// The directory that holds `path`: "." for a bare name, "/" for a name at the root.
std::string directoryOf(const std::string& path);

// A directory that exists and can hold files (not one removed while it was in use).
bool isDirectory(const std::string& path);
bool isSymbolicLink(const std::string& path);  // the name itself, not what it points to
// A FIFO, a device or a socket: there, but not a file to write into.
bool isSpecialFile(const std::string& path);

}  // namespace bandfarm
