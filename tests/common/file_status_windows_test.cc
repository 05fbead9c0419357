/*
 * Feeds literal Windows error codes, file types and attribute bits to the two sorting functions
 * and compares the FileStatus that comes back. No file is opened or made, so a full disk, a lock
 * or a missing device need not be brought about. Each table row is one expectation, and a wrong
 * row does not keep the later ones from being checked.
 */
#include "common/file_status_windows.h"

#include <gtest/gtest.h>

namespace bandfarm {
namespace {

struct ErrorCase {
  DWORD error;
  FileStatus status;
};

// The conditions that the POSIX side sorts from errno, as Windows reports them.
const ErrorCase kErrors[] = {
    {ERROR_SUCCESS, FileStatus::Ok},
    {ERROR_PATH_NOT_FOUND, FileStatus::DirectoryMissing},
    {ERROR_DIRECTORY, FileStatus::DirectoryMissing},
    {ERROR_FILE_NOT_FOUND, FileStatus::FileMissing},
    {ERROR_ACCESS_DENIED, FileStatus::AccessDenied},
    {ERROR_WRITE_PROTECT, FileStatus::WriteProtected},
    {ERROR_SHARING_VIOLATION, FileStatus::WriteProtected},
    {ERROR_LOCK_VIOLATION, FileStatus::WriteProtected},
    {ERROR_TOO_MANY_OPEN_FILES, FileStatus::NoFreeHandle},
    {ERROR_DISK_FULL, FileStatus::NoSpace},
    {ERROR_HANDLE_DISK_FULL, FileStatus::NoSpace},
    {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, FileStatus::NoSpace},
    {ERROR_FILE_TOO_LARGE, FileStatus::NoSpace},
    {ERROR_FILENAME_EXCED_RANGE, FileStatus::NameTooLong},
    {ERROR_INVALID_NAME, FileStatus::NameTooLong},
    {ERROR_CRC, FileStatus::DeviceIoError},
    {ERROR_GEN_FAILURE, FileStatus::DeviceIoError},
    {ERROR_NOT_READY, FileStatus::NoDevice},
    {ERROR_INVALID_DRIVE, FileStatus::NoDevice},
    {ERROR_INVALID_FUNCTION, FileStatus::Other},
};

TEST(FileStatusWindows, SortsTheSystemsReasons) {
  for (const ErrorCase& c : kErrors) {
    // The code is printed as a number because a DWORD carries no name: a wrong row for
    // ERROR_DISK_FULL shows as "error 112".
    EXPECT_EQ(sortedSystemError(c.error), c.status) << "error " << c.error;
  }
}

struct KindCase {
  const char* name;
  // A value as GetFileType gives it. The character device, pipe and unknown rows have no
  // attributes, so the type alone must refuse them.
  DWORD fileType;
  // Bits may be combined. A junction has the directory bit and the reparse point bit and must come
  // out as SymbolicLink, so the reparse point bit has to win over the directory bit.
  DWORD attributes;
  FileStatus status;
};

// Wine shows a Unix symbolic link as a plain file, so the link's refusal is tested here, on the
// attributes that Windows gives a link opened as itself.
const KindCase kKinds[] = {
    {"ordinary file", FILE_TYPE_DISK, FILE_ATTRIBUTE_ARCHIVE, FileStatus::Ok},
    {"file without attributes", FILE_TYPE_DISK, FILE_ATTRIBUTE_NORMAL, FileStatus::Ok},
    {"read-only file, opened anyway", FILE_TYPE_DISK, FILE_ATTRIBUTE_READONLY, FileStatus::Ok},
    {"symbolic link", FILE_TYPE_DISK, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE,
     FileStatus::SymbolicLink},
    {"junction", FILE_TYPE_DISK, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
     FileStatus::SymbolicLink},
    {"directory", FILE_TYPE_DISK, FILE_ATTRIBUTE_DIRECTORY, FileStatus::AccessDenied},
    {"device such as NUL or CON", FILE_TYPE_CHAR, 0, FileStatus::AccessDenied},
    {"named pipe", FILE_TYPE_PIPE, 0, FileStatus::AccessDenied},
    {"unknown kind", FILE_TYPE_UNKNOWN, 0, FileStatus::AccessDenied},
};

TEST(FileStatusWindows, RefusesWhatIsNoOrdinaryFile) {
  for (const KindCase& c : kKinds) {
    EXPECT_EQ(refusalByKind(c.fileType, c.attributes), c.status) << c.name;
  }
}

}  // namespace
}  // namespace bandfarm
