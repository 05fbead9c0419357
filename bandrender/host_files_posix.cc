// The host file calls on POSIX: descriptors, pread and write, errno sorted where it is set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bandrender/host_file_calls.h"
#include "bandrender/host_files.h"
#include "common/file_status_posix.h"
#include "common/signals_posix.h"

namespace bandrender {
namespace host {

using bandfarm::FileHandle;
using bandfarm::FileStatus;

bool openPlainFile(const std::string& path, FileHandle& file, std::int64_t& size) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  file = fd;
  size = static_cast<std::int64_t>(status.st_size);
  return true;
}

void closeFile(FileHandle file) { ::close(static_cast<int>(file)); }

std::size_t readSomeAt(FileHandle file, std::int64_t offset, std::span<std::byte> into) {
  ssize_t got = 0;
  do {
    got = ::pread(static_cast<int>(file), into.data(), into.size(), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? 0 : static_cast<std::size_t>(got);
}

FileStatus writeSome(FileHandle file, std::span<const std::byte> bytes, std::size_t& put) {
  ssize_t written = 0;
  do {
    written = ::write(static_cast<int>(file), bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return bandfarm::sortedErrno(errno);
  put = static_cast<std::size_t>(written);
  return FileStatus::Ok;
}

void removePlainFile(const std::string& path) {
  // A planted special file of that name stays too.
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(path.c_str());
}

}  // namespace host

void ignoreWriteSignals() { bandfarm::ignoreWriteSignals(); }

}  // namespace bandrender
