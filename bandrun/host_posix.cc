// The job's files on POSIX: batch files read and flag files written as regular files only
// (never a FIFO planted in the shared directory, never through a symbolic link).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <memory>
#include <thread>

#include "bandrun/descriptor_posix.h"
#include "bandrun/host.h"
#include "bandrun/messages.h"
#include "common/dos_names.h"
#include "common/process_identity.h"
#include "common/replacement_file.h"

namespace bandrun {
namespace {

// Takes the error number as a value, so errno must be read before another call can change it.
std::string reasonOf(int error) { return std::strerror(error); }

// Asks the open descriptor, not the path, so the file that was checked is the very one then read
// or written, even if the name has changed hands since.
bool isRegular(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// One write may take only some of the bytes, so the loop goes on from where it stopped: of 10000
// bytes with 4096 taken, the next call starts at offset 4096 with 5904 left. Empty `bytes` succeed
// without a write.
std::optional<std::string> writeAll(int descriptor, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno; it is reported as a full disk, which also keeps
    // the loop from spinning.
    if (put <= 0) return reasonOf(put < 0 ? errno : ENOSPC);
    written += static_cast<std::size_t>(put);
  }
  return std::nullopt;
}

// A zombie has ended: only its parent has not yet heard of it.
bool isZombie(long long process) {
  // The state letter follows the program's name, which stands in parentheses and may hold a ")"
  // itself; hence the search for the last one. "4711 (a) b) Z 1" gives ") Z", a zombie. Without a
  // readable /proc entry the answer is false.
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t name = line.rfind(')');
  return name != std::string::npos && line.compare(name, 3, ") Z") == 0;
}

// Puts a ReplacementFile status into the same words that the other methods take from errno, so
// that messages read alike; a status without a counterpart gets the general text.
std::string replacementFault(bandfarm::FileStatus status) {
  switch (status) {
    case bandfarm::FileStatus::SymbolicLink:
      return "a symbolic link";
    case bandfarm::FileStatus::AccessDenied:
      return reasonOf(EACCES);
    case bandfarm::FileStatus::WriteProtected:
      return reasonOf(EROFS);
    case bandfarm::FileStatus::NoSpace:
      return reasonOf(ENOSPC);
    case bandfarm::FileStatus::DirectoryMissing:
    case bandfarm::FileStatus::FileMissing:
      return reasonOf(ENOENT);
    default:
      return "could not be replaced";
  }
}

// Keeps no fields of its own: what the methods share is the process's current directory, against
// which relative paths resolve, so changeDirectory changes what they mean for later calls.
// Failures come back as text, taken from errno at once.
class PosixHost : public Host {
 public:
  // One byte past the largest tells a file that is too large, without reading it all.
  Result<std::string> readFile(const std::string& path) override {
    // With a largest size of 1048576, the read stops at 1048577 bytes: a file of exactly 1048576
    // passes, and one more byte is enough to refuse it.
    Result<std::string> read = readFileStart(path, kLargestReadBytes + 1);
    const auto* bytes = std::get_if<std::string>(&read);
    if (bytes != nullptr && bytes->size() > kLargestReadBytes) {
      return Failure{kExitFailed, messages::tooLargeToRead(kLargestReadBytes)};
    }
    return read;
  }

  Result<std::string> readFileStart(const std::string& path, std::size_t limit) override {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return Failure{kExitFailed, reasonOf(errno)};
    if (!isRegular(file.get())) return Failure{kExitFailed, "not a regular file"};
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
      // Each read asks for no more than is still wanted, so the result never exceeds `limit`: for
      // 10000 the requests are at most 4096, 4096 and 1808 bytes. A shorter file ends the loop
      // with a read of 0 and is no failure.
      const ssize_t got = ::read(file.get(), buffer, std::min(sizeof buffer, limit - bytes.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Failure{kExitFailed, reasonOf(errno)};
      if (got == 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  std::optional<std::string> writeFile(const std::string& path, const std::string& bytes) override {
    // O_TRUNC is left out on purpose of order: the file is emptied only after isRegular has
    // accepted it. O_NOFOLLOW makes open fail with ELOOP on a symbolic link, and O_NONBLOCK keeps
    // a FIFO without a reader from blocking the call.
    Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.get() < 0) return errno == ELOOP ? "a symbolic link" : reasonOf(errno);
    if (!isRegular(file.get())) return "not a regular file";
    if (::ftruncate(file.get(), 0) != 0) return reasonOf(errno);
    if (auto fault = writeAll(file.get(), bytes)) return fault;
    // Some file systems, NFS among them, report a failed write only at close, so its result
    // decides whether the file counts as written.
    if (const int error = file.close()) return reasonOf(error);
    return std::nullopt;
  }

  std::optional<std::string> appendToFile(const std::string& path,
                                          const std::string& bytes) override {
    // O_APPEND puts each write at the file's current end, so nothing is truncated here and earlier
    // text stays.
    Descriptor file(::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.get() < 0) return errno == ELOOP ? "a symbolic link" : reasonOf(errno);
    if (!isRegular(file.get())) return "not a regular file";
    if (auto fault = writeAll(file.get(), bytes)) return fault;
    if (const int error = file.close()) return reasonOf(error);
    return std::nullopt;
  }

  std::optional<std::string> createExclusively(const std::string& path,
                                               const std::string& bytes) override {
    // O_EXCL also refuses a name that is a symbolic link, even a dangling one, so O_NOFOLLOW isn't
    // needed.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) return errno == EEXIST ? kAlreadyThere : reasonOf(errno);
    std::optional<std::string> fault = writeAll(file.get(), bytes);
    // The file is closed even after a failed write, and the first fault is the one kept.
    if (const int error = file.close(); error != 0 && !fault) fault = reasonOf(error);
    // A file left half written would hold the name and make later attempts end in kAlreadyThere;
    // removing it frees the name again.
    if (fault) ::unlink(path.c_str());
    return fault;
  }

  std::optional<std::string> renameFile(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return reasonOf(errno);
    return std::nullopt;
  }

  std::optional<std::string> makeDirectory(const std::string& path) override {
    // A name already there counts as success, so several computers may make the same directory at
    // once.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return reasonOf(errno);
    return std::nullopt;
  }

  std::optional<std::int64_t> modificationTime(const std::string& path) override {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
    return std::int64_t{status.st_mtim.tv_sec} * 1000 +
           status.st_mtim.tv_nsec / kNanosecondsPerMillisecond;
  }

  std::optional<std::string> realDirectory(const std::string& path) override {
    char resolved[PATH_MAX];
    struct stat status {};
    // realpath resolves files as well, so the stat that follows is what limits the answer to
    // directories.
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
      return std::nullopt;
    }
    return std::string(resolved);
  }

  std::optional<std::uint64_t> fileSize(const std::string& path) override {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
  }

  std::optional<std::string> programIdentity(const std::string& name) override {
    const char* path = std::getenv("PATH");
    // Without a PATH the usual system folders are searched.
    std::string_view folders = path == nullptr ? "/usr/bin:/bin" : path;
    while (!folders.empty()) {
      const std::size_t colon = folders.find(':');
      std::string candidate(folders.substr(0, colon));
      // An empty entry in PATH stands for the current directory: ":/usr/bin" looks in "." first.
      if (candidate.empty()) candidate = ".";
      candidate += "/";
      candidate += name;
      // Moves on before the candidate is tested, so that each `continue` below goes to the next
      // folder instead of repeating this one.
      folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
      struct stat status {};
      if (::stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
          ::access(candidate.c_str(), X_OK) != 0) {
        continue;
      }
      char resolved[PATH_MAX];
      if (::realpath(candidate.c_str(), resolved) == nullptr) continue;
      // The resolved path makes a link pointed at another build give another identity, even when
      // the link's own name stays the same.
      return std::string(resolved) + " " + std::to_string(status.st_size) + " " +
             std::to_string(status.st_mtim.tv_sec);
    }
    return std::nullopt;
  }

  std::int64_t unixMillisecondsNow() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  std::string computerName() override {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is offered, and the buffer starts zeroed, so the name ends in
    // a zero even when it is cut.
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
  }

  long long processId() override { return ::getpid(); }

  bool processAlive(long long process) override {
    // To kill, 0 and negative numbers mean process groups, not one process, so they are turned
    // away first.
    if (process <= 0) return false;
    // Signal 0 sends nothing and only tests. EPERM means that the process exists but belongs to
    // another user, so it counts as there.
    const bool there = ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
    return there && !isZombie(process);
  }

  std::optional<std::string> processStartIdentity(long long process) override {
    return bandfarm::processStartIdentity(process);
  }

  std::optional<std::string> removeFile(const std::string& path) override {
    // A file that is already gone is what the caller wanted, so ENOENT is success.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return reasonOf(errno);
    return std::nullopt;
  }

  std::optional<std::string> replaceFiles(
      const std::vector<std::pair<std::string, std::string>>& files) override {
    // Holds every replacement until the end, since the first commit may come only after all have
    // been created and filled; a fault in this first loop returns before any file is renamed.
    std::vector<std::unique_ptr<bandfarm::ReplacementFile>> built;
    for (const auto& [path, bytes] : files) {
      bandfarm::FileStatus status = bandfarm::FileStatus::Other;
      built.push_back(bandfarm::ReplacementFile::create(path, status));
      if (!built.back()) return path + ": " + replacementFault(status);
      if (auto fault = writeAll(static_cast<int>(built.back()->handle()), bytes)) {
        return path + ": " + *fault;
      }
    }
    for (std::size_t index = 0; index < built.size(); ++index) {
      const bandfarm::FileStatus status = built[index]->commit();
      if (status != bandfarm::FileStatus::Ok) {
        return files[index].first + ": " + replacementFault(status);
      }
    }
    return std::nullopt;
  }

  std::vector<std::string> directoryEntries(const std::string& directory) override {
    // The names come in the order readdir gives them, which is not sorted.
    std::vector<std::string> names;
    DIR* entries = ::opendir(directory.c_str());
    if (entries == nullptr) return names;
    while (const dirent* entry = ::readdir(entries)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(entries);
    return names;
  }

  std::string pathIgnoringCase(const std::string& path) override {
    return bandfarm::pathIgnoringCase(path);
  }

  std::optional<std::string> changeDirectory(const std::string& path) override {
    if (::chdir(path.c_str()) != 0) return reasonOf(errno);
    return std::nullopt;
  }

  std::string currentDirectory() override {
    std::error_code error;
    return std::filesystem::current_path(error).string();
  }

  bool exists(const std::string& path) override {
    struct stat status {};
    // stat follows symbolic links, so a link whose target is missing counts as not there.
    return ::stat(path.c_str(), &status) == 0;
  }

  bool isExecutableFile(const std::string& path) override {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  }

  std::string ownExecutable() override {
    std::error_code error;
    // When the link can't be read the result is empty; companionProgram then finds no "/" in it
    // and falls back to the PATH.
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
  }

  std::optional<std::string> hostPathOfDosName(const std::string& dosName) override {
    return bandfarm::hostPathOfDosName(dosName);
  }

  std::int64_t millisecondsNow() override {
    // The steady clock doesn't jump when the system time is set, so timeouts can be measured by
    // it; its values can't be compared with file times.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void pause(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

Host& realHost() {
  // Made at the first call and shared by all callers until the program ends.
  static PosixHost host;
  return host;
}

}  // namespace bandrun
