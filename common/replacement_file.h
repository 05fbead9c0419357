// A file that takes its name only when it is complete, so that at every moment the name holds
// either the older file or the whole new one. It is built aside in the target's own directory:
// without a name where the file system can (Linux O_TMPFILE), else under a hidden name that
// every catchable end removes. Committing flushes it to the disk when it replaces an older file
// (so a power loss leaves one of the two, never an empty file), keeps the older file's
// permission bits, looks at the name once more and renames over it in one step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/file_status.h"

namespace bandfarm {

// The platform's handle of an open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;

// Where the file is built aside; namedOnly is the path of file systems that cannot make unnamed
// files (NFS, SMB), chosen by the platform when it must and by tests through this seam.
enum class AsideMode { unnamedWherePossible, namedOnly };

class ReplacementFile {
 public:
  // Refuses a target that could not be replaced as a file: a symbolic link (SymbolicLink), a
  // directory, FIFO or other non-regular file, or an older file that this process may not
  // write (AccessDenied); then opens the file aside, empty, for writing (and reading).
  static std::unique_ptr<ReplacementFile> create(const std::string& targetPath, FileStatus& status,
                                                 AsideMode mode = AsideMode::unnamedWherePossible);
  virtual ~ReplacementFile() = default;  // not committed: whatever was built aside is removed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ReplacementFile(ReplacementFile&&) = delete;
  ReplacementFile& operator=(ReplacementFile&&) = delete;

  virtual FileHandle handle() const = 0;
  // Gives the file the target's name; afterwards the handle is closed. Refuses, with the older
  // file untouched, what create refuses when it has come under the name in the meantime.
  virtual FileStatus commit() = 0;

 protected:
  ReplacementFile() = default;
};

// A name that must not outlive the run (a file a child process writes by name, a hidden file
// built aside): registered while it exists, removed by removeUnfinishedFiles.
class UnfinishedName {
 public:
  explicit UnfinishedName(std::string path);
  ~UnfinishedName();  // removes the file and forgets the name
  UnfinishedName(const UnfinishedName&) = delete;
  UnfinishedName& operator=(const UnfinishedName&) = delete;
  UnfinishedName(UnfinishedName&&) = delete;
  UnfinishedName& operator=(UnfinishedName&&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A hidden name beside `targetPath` that no other run uses (it holds the process id and a
// counter).
std::string hiddenNameBeside(const std::string& targetPath, const std::string& purpose);

// Removes every registered unfinished name. Safe in a signal handler and in a Windows console
// control handler: each program's end path calls it before the process ends.
void removeUnfinishedFiles();

}  // namespace bandfarm
