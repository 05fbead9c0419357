// The host file system on POSIX: the picture read with pread, the band image built through the
// whole-file replacement.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "bandrender/host_files.h"
#include "common/file_status_posix.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace {

using bandfarm::FileStatus;

class HostPicture : public RenderedPicture {
 public:
  HostPicture(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~HostPicture() override { ::close(fd_); }
  HostPicture(const HostPicture&) = delete;
  HostPicture& operator=(const HostPicture&) = delete;
  HostPicture(HostPicture&&) = delete;
  HostPicture& operator=(HostPicture&&) = delete;

  std::int64_t size() const override { return size_; }

  bool readAt(std::int64_t offset, std::span<std::byte> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::int64_t size_;
};

class HostBand : public BandFile {
 public:
  explicit HostBand(std::unique_ptr<bandfarm::ReplacementFile> file) : file_(std::move(file)) {}

  FileStatus write(std::span<const std::byte> bytes) override {
    const int fd = static_cast<int>(file_->handle());
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return bandfarm::sortedErrno(errno);
      if (put == 0) return FileStatus::ShortTransfer;
      bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return FileStatus::Ok;
  }

  FileStatus commit() override { return file_->commit(); }

 private:
  std::unique_ptr<bandfarm::ReplacementFile> file_;
};

class PosixHostFiles : public HostFiles {
 public:
  std::unique_ptr<RenderedPicture> openPicture(const std::string& path) override {
    int fd = -1;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<HostPicture>(fd, static_cast<std::int64_t>(status.st_size));
  }

  std::unique_ptr<BandFile> createBand(const std::string& path, FileStatus& status) override {
    std::unique_ptr<bandfarm::ReplacementFile> file =
        bandfarm::ReplacementFile::create(path, status);
    if (!file) return nullptr;
    return std::make_unique<HostBand>(std::move(file));
  }

  void removeBand(const std::string& path) override {
    // Only a file of ours: a directory or a planted special file of that name stays.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(path.c_str());
  }
};

}  // namespace

std::unique_ptr<HostFiles> hostFiles() { return std::make_unique<PosixHostFiles>(); }

void ignoreWriteSignals() {
  static_cast<void>(::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(::signal(SIGXFSZ, SIG_IGN));
}

}  // namespace bandrender
