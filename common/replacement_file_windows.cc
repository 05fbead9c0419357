// The whole-file replacement on Windows. The new file is built under a hidden name beside the
// target and deleted explicitly on every end that can be caught (the destructor, a failure,
// the console control handler). It is never opened with FILE_FLAG_DELETE_ON_CLOSE: under Wine a
// file opened so, kept and then renamed over an older one left neither file. MoveFileEx with
// replace and write-through gives it the target's name in one step once it is complete.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "common/replacement_file.h"

namespace bandfarm {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows error codes sorted into the reasons every program knows.
FileStatus sortedError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return FileStatus::FileMissing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileStatus::DirectoryMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return FileStatus::AccessDenied;
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileStatus::WriteProtected;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileStatus::NoFreeHandle;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return FileStatus::NoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      return FileStatus::NameTooLong;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return FileStatus::DeviceIoError;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return FileStatus::NoDevice;
    default:
      return FileStatus::Other;
  }
}

// What lies under the target's name now: nothing or a plain file that this process may write
// (Ok), or the reason it cannot be replaced as a file. The name itself is opened, never what a
// reparse point leads to.
FileStatus targetRefusal(const std::string& targetPath) {
  const DWORD attributes = ::GetFileAttributesA(targetPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const FileStatus missing = sortedError(::GetLastError());
    return missing == FileStatus::FileMissing ? FileStatus::Ok : missing;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileStatus::SymbolicLink;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return FileStatus::AccessDenied;
  }
  const HANDLE older = ::CreateFileA(targetPath.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (older == INVALID_HANDLE_VALUE) return sortedError(::GetLastError());
  // A device (CON, NUL, a serial port) opens too, but is no file to replace.
  const bool plainFile = ::GetFileType(older) == FILE_TYPE_DISK;
  ::CloseHandle(older);
  return plainFile ? FileStatus::Ok : FileStatus::AccessDenied;
}

std::string directoryOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

class WindowsReplacementFile : public ReplacementFile {
 public:
  WindowsReplacementFile(HANDLE file, const std::string& asidePath, std::string targetPath)
      : file_(file), aside_(asidePath), targetPath_(std::move(targetPath)) {}
  ~WindowsReplacementFile() override { closeHandle(); }
  WindowsReplacementFile(const WindowsReplacementFile&) = delete;
  WindowsReplacementFile& operator=(const WindowsReplacementFile&) = delete;
  WindowsReplacementFile(WindowsReplacementFile&&) = delete;
  WindowsReplacementFile& operator=(WindowsReplacementFile&&) = delete;

  FileHandle handle() const override { return reinterpret_cast<FileHandle>(file_); }

  FileStatus commit() override {
    // A delayed write error shows when the file is flushed to the disk.
    if (::FlushFileBuffers(file_) == 0) return sortedError(::GetLastError());
    closeHandle();
    if (const FileStatus refused = targetRefusal(targetPath_); refused != FileStatus::Ok) {
      return refused;
    }
    if (::MoveFileExA(aside_.path().c_str(), targetPath_.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      return sortedError(::GetLastError());
    }
    return FileStatus::Ok;
  }

 private:
  void closeHandle() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

  HANDLE file_;
  UnfinishedName aside_;  // deletes the aside file unless it has taken the target's name
  std::string targetPath_;
};

// The registry of unfinished names. A console control handler runs on a thread of its own
// while the program goes on, so the registry is locked; the handler never waits on the
// program, which holds the lock only for a moment.
std::mutex unfinishedLock;
std::vector<const std::string*>& unfinishedNames() {
  static std::vector<const std::string*> names;
  return names;
}

void registerName(const std::string* path) {
  const std::lock_guard<std::mutex> hold(unfinishedLock);
  unfinishedNames().push_back(path);
}

// The file goes while the lock is held, so a handler never sees a name that is being removed.
void forgetAndDelete(const std::string* path) {
  const std::lock_guard<std::mutex> hold(unfinishedLock);
  std::erase(unfinishedNames(), path);
  ::DeleteFileA(path->c_str());
}

std::atomic<unsigned> hiddenNameCounter{0};

}  // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::create(const std::string& targetPath,
                                                         FileStatus& status, AsideMode) {
  status = targetRefusal(targetPath);
  if (status != FileStatus::Ok) return nullptr;
  for (;;) {
    const std::string asidePath = hiddenNameBeside(targetPath, "unfinished");
    // FILE_SHARE_DELETE lets the control handler delete the file while it is open.
    const HANDLE file = ::CreateFileA(asidePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return std::make_unique<WindowsReplacementFile>(file, asidePath, targetPath);
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    status = sortedError(error);
    return nullptr;
  }
}

UnfinishedName::UnfinishedName(std::string path) : path_(std::move(path)) {
  registerName(&path_);
}

UnfinishedName::~UnfinishedName() { forgetAndDelete(&path_); }

std::string hiddenNameBeside(const std::string& targetPath, const std::string& purpose) {
  return directoryOf(targetPath) + ".bandfarm-" + purpose + "-" +
         std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(hiddenNameCounter++);
}

void removeUnfinishedFiles() {
  const std::lock_guard<std::mutex> hold(unfinishedLock);
  for (const std::string* path : unfinishedNames()) ::DeleteFileA(path->c_str());
}

}  // namespace bandfarm
