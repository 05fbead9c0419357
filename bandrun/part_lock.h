// One run per part: the lock file .bandrun/part<N>.lock, created with O_EXCL so that of two
// runs on any computers of the share exactly one gets it. It holds who took it (computer,
// process, its start identity, since), since an NFS lock cannot say. DOS computers take no
// lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bandrun/host.h"

namespace bandrun {

// A lock of another computer counts as left by a dead run when neither it nor the part's
// progress record has changed for this long (bandrender rewrites its progress every second
// while it renders).
inline constexpr std::int64_t kForeignLockLimitMilliseconds = 15 * 60 * 1000;

struct LockHolder {
  std::string computer;
  long long process = 0;
  std::string identity;    // its start identity there; empty in a lock of an older bandrun
  std::int64_t since = 0;  // Unix ms, by the holder's clock
};

// Who holds part N's lock; nothing when it is free.
std::optional<LockHolder> partLockHolder(Host& host, int part);

// Whether the holder has plainly gone: on this computer its process is not there, or another
// process has its id (processGoneHere); on another one the lock and the part's progress are
// older than kForeignLockLimitMilliseconds.
bool lockHolderGone(Host& host, int part, const LockHolder& holder);

// A part's lock held by this process; released when it goes, if it is still this process's.
class PartLock {
 public:
  PartLock(Host& host, int part, std::int64_t taken) : host_(host), part_(part), taken_(taken) {}
  ~PartLock();
  PartLock(const PartLock&) = delete;
  PartLock& operator=(const PartLock&) = delete;
  // When it was taken, by the file system's clock (the clock of the job's flags and bands).
  std::int64_t taken() const { return taken_; }

 private:
  Host& host_;
  int part_;
  std::int64_t taken_;
};

struct LockRefusal {
  std::optional<LockHolder> holder;  // nothing: the lock could not be made (reason)
  std::string reason;
};

// Takes part N's lock, taking over one whose holder is gone.
std::variant<std::unique_ptr<PartLock>, LockRefusal> takePartLock(Host& host, int part);

}  // namespace bandrun
