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

void removePlainFile(const std::string& path) {
  // A planted special file of that name stays too.
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(path.c_str());
}

}  // namespace host

void handleSignals() {
  bandfarm::ignoreWriteSignals();
  bandfarm::stopChildrenOnEveryEndingSignal(bandfarm::removeUnfinishedFiles);
}

}  // namespace bandrender
