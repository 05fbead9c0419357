// The host file calls on Windows: file handles, the last error sorted where it is set.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "bandrender/host_file_calls.h"
#include "bandrender/host_files.h"
#include "common/dos_text_windows.h"
#include "common/file_status_windows.h"
#include "common/process.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace host {
namespace {

// WriteFile moves at most a DWORD's worth per call; this much is plenty.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

}  // namespace

using bandfarm::FileHandle;
using bandfarm::FileStatus;

FileStatus writeSome(FileHandle file, std::span<const std::byte> bytes, std::size_t& put) {
  DWORD written = 0;
  const auto wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
  if (::WriteFile(reinterpret_cast<HANDLE>(file), bytes.data(), wanted, &written, nullptr) == 0) {
    return bandfarm::sortedSystemError(::GetLastError());
  }
  put = written;
  return FileStatus::Ok;
}

NameKind kindOfName(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(bandfarm::wideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return NameKind::none;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return NameKind::symbolicLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NameKind::directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return NameKind::otherSpecial;
  return NameKind::plainFile;
}

FileStatus removePlainFile(const std::string& path) {
  // A reparse point or a device of that name stays too.
  if (kindOfName(path) != NameKind::plainFile ||
      ::DeleteFileW(bandfarm::wideText(path).c_str()) != 0 ||
      ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    return FileStatus::Ok;
  }
  return bandfarm::sortedSystemError(::GetLastError());
}

namespace {

// The console's control handler runs on a thread of its own, beside the render.
std::mutex stoppedRecordLock;
std::string stoppedPath;
std::string stoppedText;  // empty: none

}  // namespace

void keepStoppedRecord(const std::string& path, const std::string& textBeforeTime) {
  const std::lock_guard<std::mutex> hold(stoppedRecordLock);
  stoppedPath = path;
  stoppedText = textBeforeTime;
}

void writeStoppedRecord() {
  // Held until the process ends, so that the render's next record cannot replace this one.
  stoppedRecordLock.lock();
  if (stoppedText.empty()) return;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  static_cast<void>(replaceWithText(stoppedPath, stoppedText + std::to_string(now.count()) + "\n"));
}

}  // namespace host

// Writes to a closed pipe or a full disk already fail as calls on Windows; the console's
// control events are the stop requests.
void handleSignals() { bandfarm::stopChildrenOnStopRequests(host::endStoppedRender); }

}  // namespace bandrender
