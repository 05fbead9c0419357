// The host file system on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bandjobs/host_files.h"
#include "common/file_status_posix.h"

namespace bandjobs {
namespace {

constexpr mode_t kOrdinaryFileMode = 0666;  // the umask takes away what the user withholds

using bandfarm::isSpecialFile;
using bandfarm::sortedErrno;
using bandfarm::sortedPathErrno;

// O_NONBLOCK was wanted for the open alone.
bool blockingAgain(int fd) {
  return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

int openRetryingOnSignal(const std::string& path, int flags) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), flags, kOrdinaryFileMode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

// Only a regular file is a batch file. A FIFO planted under the name (anyone may plant one in
// a shared directory) would make the open wait for a reader, forever; it and any other file
// that is not a regular one are refused like a directory of that name. O_NONBLOCK keeps the
// open from waiting (a FIFO without a reader gives ENXIO at once) and is cleared for writing.
OpenedFile openExistingForWriting(const std::string& path) {
  const int descriptor =
      openRetryingOnSignal(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENXIO && isSpecialFile(path)) return {FileStatus::AccessDenied, -1};
    return {sortedPathErrno(errno, path), -1};
  }
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (!regular || !blockingAgain(descriptor)) {
    closeFile(descriptor);
    return {FileStatus::AccessDenied, -1};
  }
  return {FileStatus::Ok, descriptor};
}

FileStatus createEmptyFile(const std::string& path) {
  const int descriptor =
      openRetryingOnSignal(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return sortedPathErrno(errno, path);
  return closeFile(descriptor);
}

FileStatus truncateToEmpty(HostFileHandle handle) {
  int result = -1;
  do {
    result = ::ftruncate(static_cast<int>(handle), 0);
  } while (result < 0 && errno == EINTR);
  return result == 0 ? FileStatus::Ok : sortedErrno(errno);
}

FileStatus writeBytes(HostFileHandle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return sortedErrno(errno);
    if (written == 0) return FileStatus::ShortTransfer;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return FileStatus::Ok;
}

FileStatus closeFile(HostFileHandle handle) {
  // Linux releases the descriptor even when close reports EINTR: nothing to retry.
  if (::close(static_cast<int>(handle)) == 0 || errno == EINTR) return FileStatus::Ok;
  return sortedErrno(errno);
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace bandjobs
