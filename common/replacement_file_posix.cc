// The whole-file replacement on POSIX. The file is built in the target's directory as an
// O_TMPFILE file, which has no name until it is complete and so cannot outlive the run; at the
// commit it is linked through /proc/self/fd under a hidden name (so that kernels older than
// 6.10 need no extra capability) and renamed over the target. Where the file system makes no
// unnamed files (NFS, SMB) it is built under a hidden name that every catchable end removes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>

#include "common/file_status_posix.h"
#include "common/replacement_file.h"

namespace bandfarm {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any created file
constexpr mode_t kPermissionBits = 07777;
constexpr char kHostSeparator = '/';

// The registered unfinished names: a fixed table of C strings owned by their UnfinishedName,
// so that a signal handler can go through it without allocating or locking.
constexpr std::size_t kUnfinishedSlots = 64;
std::array<std::atomic<const char*>, kUnfinishedSlots> unfinishedNames{};

// Every catchable signal waits while a few calls run that must not be parted: a file made and
// its name registered, or a file linked under a hidden name and renamed.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  SignalsHeld(SignalsHeld&&) = delete;
  SignalsHeld& operator=(SignalsHeld&&) = delete;

 private:
  sigset_t previous_{};
};

// What lies under the target's name: nothing (a new file), an older file that may be replaced
// (with its permission bits), or a reason to refuse.
struct Target {
  FileStatus status = FileStatus::Ok;
  std::optional<mode_t> olderBits;
};

Target lookAtTarget(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    const FileStatus reason = sortedPathErrno(errno, path);
    if (reason == FileStatus::FileMissing) return {};
    return {reason, std::nullopt};
  }
  // A rename would replace a link or a FIFO without a word.
  if (S_ISLNK(status.st_mode)) return {FileStatus::SymbolicLink, std::nullopt};
  if (!S_ISREG(status.st_mode)) return {FileStatus::AccessDenied, std::nullopt};
  // Read-only, immutable or a running program: refused as an open for writing would refuse
  // it, without opening the older file.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return {sortedErrno(errno), std::nullopt};
  }
  return {FileStatus::Ok, status.st_mode & kPermissionBits};
}

// The file system cannot make an unnamed file there (or the kernel knows no O_TMPFILE).
bool unnamedFilesRefused(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int openRetryingOnSignal(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string hiddenPurpose() { return std::string(program_invocation_short_name) + "-unfinished"; }

class PosixReplacementFile : public ReplacementFile {
 public:
  explicit PosixReplacementFile(std::string targetPath) : target_(std::move(targetPath)) {}
  ~PosixReplacementFile() override {
    if (fd_ >= 0) ::close(fd_);
  }  // name_ removes a hidden file, if one was made
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;
  PosixReplacementFile(PosixReplacementFile&&) = delete;
  PosixReplacementFile& operator=(PosixReplacementFile&&) = delete;

  FileStatus openAside(AsideMode mode) {
    if (mode == AsideMode::unnamedWherePossible) {
      fd_ = openRetryingOnSignal(directoryOf(target_), O_TMPFILE | O_RDWR | O_CLOEXEC);
      if (fd_ >= 0 && ::access(descriptorPath(fd_).c_str(), F_OK) == 0) return FileStatus::Ok;
      if (fd_ < 0 && !unnamedFilesRefused(errno)) return sortedPathErrno(errno, target_);
      // Without /proc the unnamed file could never be given a name.
      if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    return openNamed();
  }

  FileHandle handle() const override { return fd_; }

  FileStatus commit() override {
    const Target older = lookAtTarget(target_);
    if (older.status != FileStatus::Ok) return older.status;
    if (older.olderBits) {
      // The new file must be on the disk before it takes the older one's name.
      if (::fchmod(fd_, *older.olderBits) != 0 || ::fsync(fd_) != 0) return sortedErrno(errno);
    }
    if (!name_) {
      if (const FileStatus linked = linkUnderHiddenName(); linked != FileStatus::Ok) return linked;
    }
    const SignalsHeld held;
    // A delayed write error shows at close; EINTR there still closed the file (Linux).
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return sortedErrno(errno);
    // Looked at once more: the flush may have taken long, and anyone may plant a name.
    if (const Target now = lookAtTarget(target_); now.status != FileStatus::Ok) return now.status;
    if (::rename(name_->path().c_str(), target_.c_str()) != 0) {
      return sortedPathErrno(errno, target_);
    }
    name_.reset();  // the hidden name is gone with the rename
    return FileStatus::Ok;
  }

 private:
  FileStatus openNamed() {
    for (;;) {
      std::string hidden = hiddenNameBeside(target_, hiddenPurpose());
      const SignalsHeld held;
      const int fd = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            kNewFileMode);
      if (fd >= 0) {
        fd_ = fd;
        name_.emplace(std::move(hidden));
        return FileStatus::Ok;
      }
      if (errno != EEXIST && errno != EINTR) return sortedPathErrno(errno, target_);
    }
  }

  FileStatus linkUnderHiddenName() {
    const std::string source = descriptorPath(fd_);
    for (;;) {
      std::string hidden = hiddenNameBeside(target_, hiddenPurpose());
      const SignalsHeld held;
      if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_.emplace(std::move(hidden));
        return FileStatus::Ok;
      }
      if (errno != EEXIST && errno != EINTR) return sortedPathErrno(errno, target_);
    }
  }

  std::string target_;
  int fd_ = -1;
  // Held in place, so that registering the name right after the file is made allocates nothing.
  std::optional<UnfinishedName> name_;
};

}  // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::create(const std::string& targetPath,
                                                         FileStatus& status, AsideMode mode) {
  status = lookAtTarget(targetPath).status;
  if (status != FileStatus::Ok) return nullptr;
  auto file = std::make_unique<PosixReplacementFile>(targetPath);
  status = file->openAside(mode);
  if (status != FileStatus::Ok) return nullptr;
  return file;
}

UnfinishedName::UnfinishedName(std::string path) : path_(std::move(path)) {
  // A full table leaves the name to this object alone: removed at its end, not by a signal.
  for (std::atomic<const char*>& slot : unfinishedNames) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path_.c_str())) break;
  }
}

UnfinishedName::~UnfinishedName() {
  // Removed before it is forgotten, so that a signal in between still finds it.
  ::unlink(path_.c_str());
  for (std::atomic<const char*>& slot : unfinishedNames) {
    const char* mine = path_.c_str();
    if (slot.compare_exchange_strong(mine, nullptr)) break;
  }
}

std::string hiddenNameBeside(const std::string& targetPath, const std::string& purpose) {
  static std::atomic<unsigned> counter{0};
  // Not derived from the target's own name, which may already be as long as names get.
  const std::size_t lastSeparator = targetPath.rfind(kHostSeparator);
  const std::string directory =
      lastSeparator == std::string::npos ? "" : targetPath.substr(0, lastSeparator + 1);
  return directory + "." + purpose + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

void removeUnfinishedFiles() {
  for (const std::atomic<const char*>& slot : unfinishedNames) {
    if (const char* name = slot.load()) ::unlink(name);
  }
}

}  // namespace bandfarm
