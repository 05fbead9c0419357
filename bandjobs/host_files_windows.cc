// The host file system on Windows.
#include <windows.h>

#include "bandjobs/host_files.h"
#include "common/file_status_windows.h"

namespace bandjobs {

// Each pass drops what WriteFile took and offers the rest. A success that took nothing ends as
// ShortTransfer, because repeating it might never finish; empty input gives Ok.
FileStatus writeBytes(bandfarm::FileHandle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr)) {
      return bandfarm::sortedSystemError(GetLastError());
    }
    if (written == 0) return FileStatus::ShortTransfer;
    bytes.remove_prefix(written);
  }
  return FileStatus::Ok;
}

}  // namespace bandjobs
