// errno sorted into FileStatus on POSIX.
#include "common/file_status_posix.h"

#include <sys/stat.h>

#include <cerrno>

namespace bandfarm {
namespace {

constexpr char kHostSeparator = '/';

}  // namespace

// A removed directory that is still some process's current directory can be looked at, but it
// has no links left and can hold no file.
bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_nlink > 0;
}

bool isSymbolicLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// False for a missing path as well. As lstat looks at the name itself, a symbolic link to a device
// is not special here.
bool isSpecialFile(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode);
}

// "a/b" gives "a" and "a/" gives "a" too. For "/a" the cut would leave an empty string, so the
// root is returned by its own case.
std::string directoryOf(const std::string& path) {
  const std::size_t lastSeparator = path.rfind(kHostSeparator);
  if (lastSeparator == std::string::npos) return ".";
  if (lastSeparator == 0) return "/";
  return path.substr(0, lastSeparator);
}

// ENOENT and ELOOP have no case here and end as Other, because their meaning depends on the path;
// a call that names a path goes through sortedPathErrno.
FileStatus sortedErrno(int error) {
  switch (error) {
    case ENOTDIR:
      return FileStatus::DirectoryMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FileStatus::AccessDenied;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return FileStatus::WriteProtected;
    case EMFILE:
    case ENFILE:
      return FileStatus::NoFreeHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileStatus::NoSpace;
    case ENAMETOOLONG:
      return FileStatus::NameTooLong;
    case EIO:
      return FileStatus::DeviceIoError;
    case ENXIO:
    case ENODEV:
      return FileStatus::NoDevice;
    default:
      return FileStatus::Other;
  }
}

// The error comes in by value, so the stat and lstat calls made while sorting may overwrite errno
// without changing the result.
FileStatus sortedPathErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      // For "out/a.txt", ENOENT means FileMissing while "out" is a usable directory, and
      // DirectoryMissing otherwise.
      return isDirectory(directoryOf(path)) ? FileStatus::FileMissing
                                            : FileStatus::DirectoryMissing;
    case ELOOP:
      return isSymbolicLink(path) ? FileStatus::SymbolicLink : FileStatus::DirectoryMissing;
    default:
      return sortedErrno(error);
  }
}

}  // namespace bandfarm
