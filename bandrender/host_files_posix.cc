// The host file calls on POSIX: descriptors, write, errno sorted where it is set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bandrender/host_file_calls.h"
#include "bandrender/host_files.h"
#include "common/file_status_posix.h"
#include "common/process_posix.h"
#include "common/replacement_file.h"
#include "common/signals_posix.h"

namespace bandrender {
namespace host {

using bandfarm::FileHandle;
using bandfarm::FileStatus;

FileStatus writeSome(FileHandle file, std::span<const std::byte> bytes, std::size_t& put) {
  ssize_t written = 0;
  do {
    written = ::write(static_cast<int>(file), bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return bandfarm::sortedErrno(errno);
  put = static_cast<std::size_t>(written);
  return FileStatus::Ok;
}

NameKind kindOfName(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return NameKind::none;
  if (S_ISREG(status.st_mode)) return NameKind::plainFile;
  if (S_ISLNK(status.st_mode)) return NameKind::symbolicLink;
  if (S_ISDIR(status.st_mode)) return NameKind::directory;
  if (S_ISFIFO(status.st_mode)) return NameKind::fifo;
  return NameKind::otherSpecial;
}

FileStatus removePlainFile(const std::string& path) {
  // A planted special file of that name stays too.
  if (kindOfName(path) != NameKind::plainFile || ::unlink(path.c_str()) == 0 || errno == ENOENT) {
    return FileStatus::Ok;
  }
  return bandfarm::sortedErrno(errno);
}

}  // namespace host

void handleSignals() {
  bandfarm::ignoreWriteSignals();
  bandfarm::stopChildrenOnEveryEndingSignal(bandfarm::removeUnfinishedFiles);
}

}  // namespace bandrender
