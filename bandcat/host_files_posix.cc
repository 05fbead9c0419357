// The host file calls on POSIX: file descriptors, errno; and the signals that end a run.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "bandcat/host_file_calls.h"
#include "bandcat/host_files.h"
#include "common/replacement_file.h"
#include "common/signals_posix.h"

namespace bandcat {
namespace host {

using bandfarm::FileHandle;

// A band image is a file: the open of a FIFO would wait for a writer (one planted in the
// shared glue directory, forever), and a pipe or a device cannot be read twice as the first
// band image is, so neither is opened. O_NONBLOCK keeps the open itself from waiting; on a
// regular file or a directory it changes nothing, so it is left set. (A directory opens, and
// its first read fails.)
bool openFileForReading(const std::string& name, FileHandle& file) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const bool plain = ::fstat(fd, &status) == 0 &&
                     (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
  if (!plain) {
    ::close(fd);
    return false;
  }
  file = fd;
  return true;
}

void closeFile(FileHandle file) { ::close(static_cast<int>(file)); }

std::optional<std::size_t> readSome(FileHandle file, std::span<std::byte> into) {
  ssize_t got = 0;
  do {
    got = ::read(static_cast<int>(file), into.data(), into.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::nullopt;
  return static_cast<std::size_t>(got);
}

std::size_t writeSomeAt(FileHandle file, std::int64_t offset, std::span<const std::byte> bytes) {
  ssize_t put = 0;
  do {
    put = ::pwrite(static_cast<int>(file), bytes.data(), bytes.size(), offset);
  } while (put < 0 && errno == EINTR);
  return put < 0 ? 0 : static_cast<std::size_t>(put);
}

ReserveOutcome reserveZeroed(FileHandle file, std::int64_t offset, std::int64_t length) {
  const int result = ::posix_fallocate(static_cast<int>(file), offset, length);
  if (result == 0) return ReserveOutcome::reserved;
  if (result == EOPNOTSUPP || result == EINVAL) return ReserveOutcome::unsupported;
  return ReserveOutcome::failed;
}

}  // namespace host

namespace {

// A signal ignored from the start (nohup, a background job) stays ignored.
void removeUnfinishedPictureOn(int signalNumber, const struct sigaction& cleanUp) {
  struct sigaction previous {};
  ::sigaction(signalNumber, &cleanUp, &previous);
  if (previous.sa_handler == SIG_IGN) ::sigaction(signalNumber, &previous, nullptr);
}

extern "C" void removeUnfinishedPictureAndEnd(int signalNumber) {
  bandfarm::removeUnfinishedFiles();
  bandfarm::endAsTheSignalWould(signalNumber);
}

}  // namespace

void handleSignals() {
  bandfarm::ignoreWriteSignals();
  struct sigaction cleanUp {};
  cleanUp.sa_handler = removeUnfinishedPictureAndEnd;
  bandfarm::forEachEndingSignal(
      [&](int signalNumber) { removeUnfinishedPictureOn(signalNumber, cleanUp); });
}

}  // namespace bandcat
