// The host file system on POSIX: file descriptors, errno, signals.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>

#include "bandcat/buffered_band_image.h"
#include "bandcat/host_files.h"
#include "common/dos_names.h"

namespace bandcat {
namespace {

// Reads until `size` bytes have come, the file ends (0) or a read error (-1) comes.
ssize_t readUntilFull(int fd, std::byte* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// A write that moves fewer bytes than asked and says why not is a failure too.
bool writeFullyAt(int fd, std::int64_t offset, const std::byte* from, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, from, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    from += put;
    offset += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

class HostBandImage : public BufferedBandImage {
 public:
  explicit HostBandImage(int fd) : fd_(fd) {}
  ~HostBandImage() override { ::close(fd_); }
  HostBandImage(const HostBandImage&) = delete;
  HostBandImage& operator=(const HostBandImage&) = delete;
  HostBandImage(HostBandImage&&) = delete;
  HostBandImage& operator=(HostBandImage&&) = delete;

 private:
  std::optional<std::size_t> readFully(std::span<std::byte> into) override {
    const ssize_t got = readUntilFull(fd_, into.data(), into.size());
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
  }

  int fd_;
};

// The picture is built aside and renamed over the output name only when it is complete, so
// an older picture of that name stays until the new one replaces it whole.
class HostCanvasFile : public CanvasFile {
 public:
  explicit HostCanvasFile(std::unique_ptr<bandfarm::ReplacementFile> file)
      : file_(std::move(file)), fd_(static_cast<int>(file_->handle())) {}

  ReserveOutcome reserveZeroed(std::int64_t offset, std::int64_t length) override {
    const int result = ::posix_fallocate(fd_, offset, length);
    if (result == 0) return ReserveOutcome::reserved;
    if (result == EOPNOTSUPP || result == EINVAL) return ReserveOutcome::unsupported;
    return ReserveOutcome::failed;
  }

  bool writeAt(std::int64_t offset, std::span<const std::byte> bytes) override {
    return writeFullyAt(fd_, offset, bytes.data(), bytes.size());
  }

  FinishOutcome finish() override { return finishOutcomeOf(file_->commit()); }

 private:
  std::unique_ptr<bandfarm::ReplacementFile> file_;
  int fd_;
};

// A band image is a file: the open of a FIFO would wait for a writer (one planted in the
// shared glue directory, forever), and a pipe or a device cannot be read twice as the first
// band image is, so neither is opened. O_NONBLOCK keeps the open itself from waiting; on a
// regular file or a directory it changes nothing, so it is left set. (A directory opens, and
// its first read fails.)
int openFileForReading(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  const bool file = ::fstat(fd, &status) == 0 &&
                    (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
  if (!file) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(bandfarm::AsideMode mode) : mode_(mode) {}

  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    const int fd = openFileForReading(name);
    if (fd < 0) return nullptr;
    return std::make_unique<HostBandImage>(fd);
  }

  std::string nameIgnoringCase(const std::string& name) override {
    return bandfarm::pathIgnoringCase(name);
  }

  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    bandfarm::FileStatus status = bandfarm::FileStatus::Ok;
    std::unique_ptr<bandfarm::ReplacementFile> file =
        bandfarm::ReplacementFile::create(outputName, status, mode_);
    if (!file) return nullptr;
    return std::make_unique<HostCanvasFile>(std::move(file));
  }

 private:
  bandfarm::AsideMode mode_;
};

// Every signal whose default action ends the process, but KILL and STOP, which cannot be
// caught, PIPE and XFSZ, which are ignored so that the call fails instead, and the real-time
// signals SIGRTMIN to SIGRTMAX, which all end it too.
constexpr std::array kFatalSignals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,
                                      SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
                                      SIGUSR2, SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU,
                                      SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSYS};

// A signal ignored from the start (nohup, a background job) stays ignored.
void removeUnfinishedPictureOn(int signalNumber, const struct sigaction& cleanUp) {
  struct sigaction previous {};
  ::sigaction(signalNumber, &cleanUp, &previous);
  if (previous.sa_handler == SIG_IGN) ::sigaction(signalNumber, &previous, nullptr);
}

// The signal stays blocked while its handler runs, so the raise ends the process on return.
extern "C" void removeUnfinishedPictureAndEnd(int signalNumber) {
  bandfarm::removeUnfinishedFiles();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &defaultAction, nullptr);
  static_cast<void>(::raise(signalNumber));  // a handler has no one to tell of a failure
}

}  // namespace

FileSystem& hostFileSystem(bandfarm::AsideMode mode) {
  static HostFileSystem unnamedWherePossible(bandfarm::AsideMode::unnamedWherePossible);
  static HostFileSystem namedOnly(bandfarm::AsideMode::namedOnly);
  return mode == bandfarm::AsideMode::namedOnly ? namedOnly : unnamedWherePossible;
}

void handleSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (const int endsWrites : {SIGPIPE, SIGXFSZ}) ::sigaction(endsWrites, &ignore, nullptr);
  struct sigaction cleanUp {};
  cleanUp.sa_handler = removeUnfinishedPictureAndEnd;
  for (const int fatal : kFatalSignals) removeUnfinishedPictureOn(fatal, cleanUp);
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
    removeUnfinishedPictureOn(realTime, cleanUp);
  }
}

}  // namespace bandcat
