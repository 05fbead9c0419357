// The host file system on POSIX: file descriptors, errno, signals.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "bandcat/host_files.h"

namespace bandcat {
namespace {

// Writes into the page cache cost much per call, so rows are gathered into large writes; rows
// are read straight into that buffer, so no byte is copied between the two files by hand.
constexpr std::size_t kStreamBufferSize = std::size_t{1} << 20;
// Reads cost little per call: a request at least this long goes straight to the caller
// rather than being copied through the buffer.
constexpr std::size_t kDirectReadSize = std::size_t{4} << 10;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any created file

// Reads until `size` bytes have come, the file ends (0) or a read error (-1) comes.
ssize_t readFully(int fd, std::byte* into, std::size_t size) {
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
bool writeFully(int fd, const std::byte* from, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, from, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    from += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

class HostBandImage : public BandImage {
 public:
  explicit HostBandImage(int fd) : fd_(fd), buffer_(kStreamBufferSize) {}
  ~HostBandImage() override { ::close(fd_); }
  HostBandImage(const HostBandImage&) = delete;
  HostBandImage& operator=(const HostBandImage&) = delete;
  HostBandImage(HostBandImage&&) = delete;
  HostBandImage& operator=(HostBandImage&&) = delete;

  ReadOutcome read(std::span<std::byte> into) override {
    std::size_t done = takeBuffered(into);
    while (done < into.size() && !atEnd_) {
      const std::size_t wanted = into.size() - done;
      const bool direct = wanted >= kDirectReadSize;
      const ssize_t got = direct ? readFully(fd_, into.data() + done, wanted)
                                 : readFully(fd_, buffer_.data(), buffer_.size());
      if (got < 0) return {done, true};
      const auto count = static_cast<std::size_t>(got);
      if (count < (direct ? wanted : buffer_.size())) atEnd_ = true;
      if (direct) {
        done += count;
      } else {
        begin_ = 0;
        end_ = count;
        done += takeBuffered(into.subspan(done));
      }
    }
    return {done, false};
  }

 private:
  std::size_t takeBuffered(std::span<std::byte> into) {
    const std::size_t count = std::min(into.size(), end_ - begin_);
    std::memcpy(into.data(), buffer_.data() + begin_, count);
    begin_ += count;
    return count;
  }

  int fd_;
  std::vector<std::byte> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
};

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// The unfinished picture, for a terminating signal to remove: set before a handler can look,
// cleared before the name goes away.
std::string signalledUnfinishedName;
volatile std::sig_atomic_t unfinishedNameSet = 0;

// The signal stays blocked while its handler runs, so the raise ends the process on return.
extern "C" void removeUnfinishedPictureAndEnd(int signalNumber) {
  if (unfinishedNameSet != 0) ::unlink(signalledUnfinishedName.c_str());
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &defaultAction, nullptr);
  static_cast<void>(::raise(signalNumber));  // a handler has no one to tell of a failure
}

void watchUnfinishedPicture(const std::string& name) {
  signalledUnfinishedName = name;
  unfinishedNameSet = 1;
}

void forgetUnfinishedPicture() { unfinishedNameSet = 0; }

// The picture grows in a hidden file beside the output, so the final rename cannot cross file
// systems and an older picture of that name stays until the new one is complete.
class HostCanvasFile : public CanvasFile {
 public:
  HostCanvasFile(int fd, std::string temporaryName, std::string outputName)
      : fd_(fd),
        temporaryName_(std::move(temporaryName)),
        outputName_(std::move(outputName)),
        buffer_(std::make_unique_for_overwrite<std::byte[]>(kStreamBufferSize)) {
    watchUnfinishedPicture(temporaryName_);
  }

  ~HostCanvasFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!finished_) ::unlink(temporaryName_.c_str());
    forgetUnfinishedPicture();
  }
  HostCanvasFile(const HostCanvasFile&) = delete;
  HostCanvasFile& operator=(const HostCanvasFile&) = delete;
  HostCanvasFile(HostCanvasFile&&) = delete;
  HostCanvasFile& operator=(HostCanvasFile&&) = delete;

  ReserveOutcome reserveZeroed(std::int64_t length) override {
    if (!flush()) return ReserveOutcome::failed;
    const int result = ::posix_fallocate(fd_, position_, length);
    if (result == 0) return ReserveOutcome::reserved;
    if (result == EOPNOTSUPP || result == EINVAL) return ReserveOutcome::unsupported;
    return ReserveOutcome::failed;
  }

  bool seek(std::int64_t offset) override {
    if (offset == position_) return true;
    if (!flush()) return false;
    if (::lseek(fd_, offset, SEEK_SET) != offset) return false;
    position_ = offset;
    return true;
  }

  bool write(std::span<const std::byte> bytes) override {
    const auto copy = [bytes](std::span<std::byte> room) {
      std::copy(bytes.begin(), bytes.end(), room.begin());
      return true;
    };
    return writeFilled(bytes.size(), copy) == FillOutcome::written;
  }

  FillOutcome writeFilled(std::size_t size, const RowFiller& fill) override {
    if (used_ + size > capacity_) {
      if (!flush()) return FillOutcome::writeFailed;
      if (size > capacity_) {
        buffer_ = std::make_unique_for_overwrite<std::byte[]>(size);
        capacity_ = size;
      }
    }
    if (!fill(std::span(buffer_.get() + used_, size))) return FillOutcome::notFilled;
    used_ += size;
    position_ += static_cast<std::int64_t>(size);
    return FillOutcome::written;
  }

  FinishOutcome finish() override {
    if (!flush()) return FinishOutcome::writeFailed;
    const int fd = fd_;
    fd_ = -1;
    // A delayed write error shows at close; EINTR there still closed the file (Linux).
    if (::close(fd) != 0 && errno != EINTR) return FinishOutcome::writeFailed;
    if (::rename(temporaryName_.c_str(), outputName_.c_str()) != 0) {
      return FinishOutcome::nameRefused;
    }
    forgetUnfinishedPicture();
    finished_ = true;
    return FinishOutcome::finished;
  }

 private:
  bool flush() {
    const bool written = writeFully(fd_, buffer_.get(), used_);
    used_ = 0;
    return written;
  }

  int fd_;
  std::string temporaryName_;
  std::string outputName_;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t capacity_ = kStreamBufferSize;
  std::size_t used_ = 0;
  std::int64_t position_ = 0;  // where the next write lands, buffered bytes included
  bool finished_ = false;
};

// O_NONBLOCK was wanted for the open alone.
bool blockingAgain(int fd) {
  return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

// A band image is a file: the open of a FIFO would wait for a writer (one planted in the
// shared glue directory, forever), and a pipe or a device cannot be read twice as the first
// band image is, so neither is opened. O_NONBLOCK keeps the open itself from waiting. (A
// directory opens, and its first read fails.)
int openFileForReading(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  const bool file = ::fstat(fd, &status) == 0 &&
                    (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
  if (!file || !blockingAgain(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class HostFileSystem : public FileSystem {
 public:
  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    const int fd = openFileForReading(name);
    if (fd < 0) return nullptr;
    return std::make_unique<HostBandImage>(fd);
  }

  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    // Not derived from the output's own name, which may already be as long as names get.
    const std::string stem =
        directoryOf(outputName) + ".bandcat-unfinished-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
      std::string temporaryName = stem + std::to_string(attempt);
      const int fd =
          ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
      if (fd >= 0) {
        return std::make_unique<HostCanvasFile>(fd, std::move(temporaryName), outputName);
      }
      if (errno != EEXIST) return nullptr;
    }
  }
};

}  // namespace

std::unique_ptr<FileSystem> hostFileSystem() { return std::make_unique<HostFileSystem>(); }

void reserveClosedStandardStreams() {
  // /dev/null the other way round: the place is taken, and the stream still fails as closed.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: fd itself. Without /dev/null there is nothing to reserve.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) < 0) return;
  }
}

void handleSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (const int endsWrites : {SIGPIPE, SIGXFSZ}) ::sigaction(endsWrites, &ignore, nullptr);
  struct sigaction cleanUp {};
  cleanUp.sa_handler = removeUnfinishedPictureAndEnd;
  for (const int terminating : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    ::sigaction(terminating, &cleanUp, &previous);
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (previous.sa_handler == SIG_IGN) ::sigaction(terminating, &previous, nullptr);
  }
}

}  // namespace bandcat
