/*
 * Sorts refusals from two sources: sortedSystemError maps an error code through one switch, and
 * refusalByKind judges a file by its type and attributes, without any system call.
 */
#include "common/file_status_windows.h"

namespace bandfarm {
namespace {

constexpr DWORD kQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, absent from mingw's headers

}  // namespace

// Success maps to Ok, so a code can be passed in without being tested first. A code without a case
// becomes Other.
FileStatus sortedSystemError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return FileStatus::Ok;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
      return FileStatus::DirectoryMissing;
    case ERROR_FILE_NOT_FOUND:
      return FileStatus::FileMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return FileStatus::AccessDenied;
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileStatus::WriteProtected;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileStatus::NoFreeHandle;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return FileStatus::NoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
    // A name that the system rejects as malformed is reported with the same reason as one that is
    // too long.
    case ERROR_INVALID_NAME:
      return FileStatus::NameTooLong;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_GEN_FAILURE:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
      return FileStatus::DeviceIoError;
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_NAME:
      return FileStatus::NoDevice;
    default:
      return FileStatus::Other;
  }
}

FileStatus refusalByKind(DWORD fileType, DWORD attributes) {
  // This test comes before the directory test because a junction carries both attributes: it must
  // give SymbolicLink, not AccessDenied.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileStatus::SymbolicLink;
  if (fileType != FILE_TYPE_DISK || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileStatus::AccessDenied;
  }
  return FileStatus::Ok;
}

}  // namespace bandfarm
