// The whole-file replacement on Windows. The new file is built under a hidden name beside the
// target and deleted explicitly on every end that can be caught (the destructor, a failure,
// the console control handler). It is never opened with FILE_FLAG_DELETE_ON_CLOSE: under Wine a
// file opened so, kept and then renamed over an older one left neither file. MoveFileEx with
// replace and write-through gives it the target's name in one step once it is complete. Names
// are code page 437 bytes, as everywhere in the programs, and become UTF-16 at each call.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "common/dos_text_windows.h"
#include "common/file_status_windows.h"
#include "common/replacement_file.h"

namespace bandfarm {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileStatus lastError() { return sortedSystemError(::GetLastError()); }

// What lies under the target's name now: nothing or a plain file that this process may write
// (Ok), or the reason it cannot be replaced as a file. The name itself is opened, never what a
// reparse point leads to.
FileStatus targetRefusal(const std::string& targetPath) {
  const std::wstring name = wideText(targetPath);
  const HANDLE older =
      ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (older == INVALID_HANDLE_VALUE) {
    const FileStatus missing = lastError();
    return missing == FileStatus::FileMissing ? FileStatus::Ok : missing;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(older, &information) != 0;
  const DWORD fileType = ::GetFileType(older);
  ::CloseHandle(older);
  if (!known) return fileType == FILE_TYPE_DISK ? lastError() : FileStatus::AccessDenied;
  if (const FileStatus refused = refusalByKind(fileType, information.dwFileAttributes);
      refused != FileStatus::Ok) {
    return refused;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FileStatus::AccessDenied;
  }
  // Whether this process may write the older file (its access list may deny it), without
  // touching its content.
  const HANDLE writable = ::CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (writable == INVALID_HANDLE_VALUE) return lastError();
  ::CloseHandle(writable);
  return FileStatus::Ok;
}

// As on POSIX: ".<program>-unfinished-<process>-<counter>", which a reader of the directory
// can trace to the program that left it.
std::string hiddenPurpose() {
  std::array<char, MAX_PATH> module{};
  const DWORD length = ::GetModuleFileNameA(nullptr, module.data(), module.size());
  std::string name(module.data(), std::min<std::size_t>(length, module.size()));
  name = name.substr(name.find_last_of("\\/") + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name + "-unfinished";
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
    if (::FlushFileBuffers(file_) == 0) return lastError();
    closeHandle();
    if (const FileStatus refused = targetRefusal(targetPath_); refused != FileStatus::Ok) {
      return refused;
    }
    if (::MoveFileExW(wideText(aside_.path()).c_str(), wideText(targetPath_).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      return lastError();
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
// program, which holds the lock only for a moment. A file is made and registered under the
// lock (so the lock is taken again by the same thread), never made and left unregistered.
std::recursive_mutex unfinishedLock;
std::vector<const std::string*>& unfinishedNames() {
  static std::vector<const std::string*> names;
  return names;
}

void registerName(const std::string* path) {
  const std::lock_guard<std::recursive_mutex> hold(unfinishedLock);
  unfinishedNames().push_back(path);
}

// The file goes while the lock is held, so a handler never sees a name that is being removed.
void forgetAndDelete(const std::string* path) {
  const std::lock_guard<std::recursive_mutex> hold(unfinishedLock);
  std::erase(unfinishedNames(), path);
  ::DeleteFileW(wideText(*path).c_str());
}

std::atomic<unsigned> hiddenNameCounter{0};

}  // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::create(const std::string& targetPath,
                                                         FileStatus& status, AsideMode) {
  status = targetRefusal(targetPath);
  if (status != FileStatus::Ok) return nullptr;
  for (;;) {
    const std::string asidePath = hiddenNameBeside(targetPath, hiddenPurpose());
    const std::lock_guard<std::recursive_mutex> hold(unfinishedLock);
    // FILE_SHARE_DELETE lets the control handler delete the file while it is open.
    const HANDLE file = ::CreateFileW(wideText(asidePath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return std::make_unique<WindowsReplacementFile>(file, asidePath, targetPath);
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    status = sortedSystemError(error);
    return nullptr;
  }
}

UnfinishedName::UnfinishedName(std::string path) : path_(std::move(path)) {
  registerName(&path_);
}

UnfinishedName::~UnfinishedName() { forgetAndDelete(&path_); }

std::string hiddenNameBeside(const std::string& targetPath, const std::string& purpose) {
  return directoryOf(targetPath) + "." + purpose + "-" +
         std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(hiddenNameCounter++);
}

void removeUnfinishedFiles() {
  const std::lock_guard<std::recursive_mutex> hold(unfinishedLock);
  for (const std::string* path : unfinishedNames()) ::DeleteFileW(wideText(*path).c_str());
}

}  // namespace bandfarm
