// The host as the job's steps need it: the job's files, the current directory, the programs
// that come with bandrun, and the clock of the flag wait. The real one is the POSIX file
// system; tests use a memory one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bandrun/failure.h"

namespace bandrun {

class Host {
 public:
  virtual ~Host() = default;
  // A batch file's bytes, or the reason why it could not be read ("No such file or directory");
  // a file of more than kLargestReadBytes is refused.
  virtual Result<std::string> readFile(const std::string& path) = 0;
  // Creates or replaces `path` with `bytes`; never writes through a symbolic link. Nothing, or
  // the reason.
  virtual std::optional<std::string> writeFile(const std::string& path,
                                               const std::string& bytes) = 0;
  virtual std::optional<std::string> removeFile(const std::string& path) = 0;
  // Appends `bytes` to `path`, created when missing (a part's log); never through a symbolic
  // link. Nothing, or the reason.
  virtual std::optional<std::string> appendToFile(const std::string& path,
                                                  const std::string& bytes) = 0;
  // Replaces each file (path, bytes) whole: every one is built aside before the first takes its
  // name, so that a failure or an end on the way leaves the files as they were, but for the
  // moment of the renames. Nothing, or the reason.
  virtual std::optional<std::string> replaceFiles(
      const std::vector<std::pair<std::string, std::string>>& files) = 0;
  // The names in a directory, "." and ".." left out; empty when it cannot be read.
  virtual std::vector<std::string> directoryEntries(const std::string& directory) = 0;
  // `path`, or the entry of its directory whose name differs from it only in case.
  virtual std::string pathIgnoringCase(const std::string& path) = 0;
  virtual std::optional<std::string> changeDirectory(const std::string& path) = 0;
  virtual std::string currentDirectory() = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool isExecutableFile(const std::string& path) = 0;
  // bandrun's own executable, as an absolute path.
  virtual std::string ownExecutable() = 0;
  // The host path of a DOS name of the job (drives through DOS_DRIVE_X); nothing when its
  // drive does not exist.
  virtual std::optional<std::string> hostPathOfDosName(const std::string& dosName) = 0;
  virtual std::int64_t millisecondsNow() = 0;  // a monotonic clock
  virtual void pause(int milliseconds) = 0;

  // The job's state (locks, records, file times), shared with the other computers of the job.
  // Up to `bytes` bytes from the start of a regular file (a band's header, never the band).
  virtual Result<std::string> readFileStart(const std::string& path, std::size_t bytes) = 0;
  // Creates `path` holding `bytes` only when nothing has that name yet: a create with O_EXCL,
  // which NFS v3 and later make atomic on the server. Nothing, kAlreadyThere, or the reason.
  virtual std::optional<std::string> createExclusively(const std::string& path,
                                                       const std::string& bytes) = 0;
  // Gives `from` the name `to` in one step, replacing what had that name.
  virtual std::optional<std::string> renameFile(const std::string& from, const std::string& to) = 0;
  // Makes the directory unless it is there.
  virtual std::optional<std::string> makeDirectory(const std::string& path) = 0;
  // The time of the file's last change, as Unix time in milliseconds; nothing when there is no
  // such file.
  virtual std::optional<std::int64_t> modificationTime(const std::string& path) = 0;
  // The directory with every symbolic link and "." or ".." resolved; nothing when it is none.
  virtual std::optional<std::string> realDirectory(const std::string& path) = 0;
  virtual std::optional<std::uint64_t> fileSize(const std::string& path) = 0;
  // What tells one build of a program on the PATH from another: its path, size and time;
  // nothing when it is not there.
  virtual std::optional<std::string> programIdentity(const std::string& name) = 0;
  virtual std::int64_t unixMillisecondsNow() = 0;  // the wall clock, as file times are kept
  virtual std::string computerName() = 0;
  virtual long long processId() = 0;
  // Whether a process of this computer with that id is there (a zombie counts as gone).
  virtual bool processAlive(long long process) = 0;
  // What tells that process from a later one given the same id after it ended: on Linux the
  // boot's id and the process's start time since boot. Nothing when it is not there or this
  // computer cannot tell.
  virtual std::optional<std::string> processStartIdentity(long long process) = 0;
};

inline constexpr char kAlreadyThere[] = "File exists";

// No batch file of a job comes near this size; a larger file is refused unread.
inline constexpr std::size_t kLargestReadBytes = std::size_t{1} << 20;

// The host as it is.
Host& realHost();

// The program `name` that came with bandrun: beside its own executable when it is there, else
// the name alone, which is looked up on the PATH.
std::string companionProgram(Host& host, const std::string& name);

// Whether a process of this computer, recorded with its id and start identity, has gone: it is
// not there, or another process now has its id. An empty identity (a record of an older bandrun)
// leaves the id alone to tell.
bool processGoneHere(Host& host, long long process, const std::string& startIdentity);

}  // namespace bandrun
