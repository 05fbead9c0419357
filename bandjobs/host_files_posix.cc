// The host file system on POSIX.
#include <unistd.h>

#include <cerrno>

#include "bandjobs/host_files.h"
#include "common/file_status_posix.h"

namespace bandjobs {

// write may take only some of the bytes, so each pass drops those taken and offers the rest. An
// interrupted call is repeated; empty input gives Ok without a call.
FileStatus writeBytes(bandfarm::FileHandle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return bandfarm::sortedErrno(errno);
    if (written == 0) return FileStatus::ShortTransfer;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return FileStatus::Ok;
}

}  // namespace bandjobs
