// The host file calls on POSIX: descriptors, write, errno sorted where it is set; the stopped
// record, written from the handler of an ending signal, so with async-signal-safe calls only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "bandrender/host_file_calls.h"
#include "bandrender/host_files.h"
#include "common/file_status_posix.h"
#include "common/process_posix.h"
#include "common/replacement_file.h"
#include "common/signals_posix.h"

namespace bandrender {
namespace host {
namespace {

constexpr std::size_t kStoppedTextSize = 4096;  // a progress record is some 120 bytes
constexpr mode_t kNewFileMode = 0666;            // narrowed by the umask, as any created file

// A stopped record ready to be written: C strings that a handler reads without allocating.
struct StoppedRecord {
  std::array<char, PATH_MAX> path{};
  std::array<char, PATH_MAX> aside{};  // a hidden name beside it, for the whole replacement
  std::array<char, kStoppedTextSize> text{};
};

// Two, so that the one a handler may read is never the one being filled.
std::array<StoppedRecord, 2> stoppedRecords;
std::atomic<int> keptRecord{-1};  // -1: none

bool copiedInto(std::span<char> into, const std::string& text) {
  if (text.size() >= into.size()) return false;
  text.copy(into.data(), text.size());
  into[text.size()] = '\0';
  return true;
}

bool writeWhole(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The Unix time in milliseconds as decimal digits and a line end, at the end of `into`.
const char* timeLine(std::array<char, 32>& into) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  auto milliseconds = static_cast<unsigned long long>(now.tv_sec) * 1000 +
                      static_cast<unsigned long long>(now.tv_nsec / 1000000);
  std::size_t at = into.size() - 1;
  into[at] = '\0';
  into[--at] = '\n';
  do {
    into[--at] = static_cast<char>('0' + milliseconds % 10);
    milliseconds /= 10;
  } while (milliseconds > 0);
  return into.data() + at;
}

}  // namespace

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

void keepStoppedRecord(const std::string& path, const std::string& textBeforeTime) {
  if (textBeforeTime.empty()) {
    keptRecord = -1;
    return;
  }
  const int slot = keptRecord == 0 ? 1 : 0;
  keptRecord = -1;  // while the other one is filled, a stop writes none
  StoppedRecord& record = stoppedRecords[static_cast<std::size_t>(slot)];
  if (copiedInto(record.path, path) &&
      copiedInto(record.aside, bandfarm::hiddenNameBeside(path, "bandrender-stopped")) &&
      copiedInto(record.text, textBeforeTime)) {
    keptRecord = slot;
  }
}

void writeStoppedRecord() {
  const int slot = keptRecord.exchange(-1);
  if (slot < 0) return;
  const StoppedRecord& record = stoppedRecords[static_cast<std::size_t>(slot)];
  std::array<char, 32> digits{};
  const char* time = timeLine(digits);
  const int fd = ::open(record.aside.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        kNewFileMode);
  if (fd < 0) return;  // no one is left to tell
  const bool written = writeWhole(fd, record.text.data(), ::strlen(record.text.data())) &&
                       writeWhole(fd, time, ::strlen(time));
  if (::close(fd) != 0 || !written || ::rename(record.aside.data(), record.path.data()) != 0) {
    ::unlink(record.aside.data());
  }
}

}  // namespace host

void handleSignals() {
  bandfarm::ignoreWriteSignals();
  bandfarm::stopChildrenOnEveryEndingSignal(host::endStoppedRender);
}

}  // namespace bandrender
