/*
 * Takes, judges and releases the lock file of a part. takePartLock creates it exclusively; when it
 * is already there, it reads the holder, asks lockHolderGone, and sets a gone holder's lock aside
 * before a second try. The PartLock it returns deletes the file in its destructor. What the file
 * says decides who holds the part, so it is read again before a release.
 */
#include "bandrun/part_lock.h"

#include <algorithm>

#include "bandrun/job_state.h"
#include "bandrun/state_files.h"

namespace bandrun {
namespace {

LockHolder holderOf(const bandfarm::StateRecord& record) {
  return {bandfarm::textField(record, "computer"),
          bandfarm::numberField(record, "process").value_or(0),
          bandfarm::textField(record, "identity"),
          bandfarm::numberField(record, "since").value_or(0)};
}

// The start identity tells this process from a later one with the same id; it is left empty when
// the host cannot give it.
std::string lockText(Host& host) {
  const long long process = host.processId();
  return bandfarm::stateRecordText({{"computer", host.computerName()},
                                    {"process", std::to_string(process)},
                                    {"identity", host.processStartIdentity(process).value_or("")},
                                    {"since", std::to_string(host.unixMillisecondsNow())}});
}

bool isOwn(Host& host, const LockHolder& holder) {
  return holder.computer == host.computerName() && holder.process == host.processId();
}

// A lock whose holder is gone is renamed aside first, so that of two runs taking it over only
// the one that moved this very lock goes on; the other finds the new holder's lock.
bool setAsideGoneLock(Host& host, int part, const std::string& goneText) {
  const std::string lock = partLockPath(part);
  const std::string aside =
      lock + "." + host.computerName() + "." + std::to_string(host.processId()) + ".gone";
  if (host.renameFile(lock, aside)) return false;
  Result<std::string> moved = host.readFile(aside);
  // Between reading the lock and renaming it, another run may have put its own there. Only the
  // text that was judged gone may be deleted; any other is renamed back.
  const bool same = failureOf(moved) == nullptr && std::get<std::string>(moved) == goneText;
  if (!same)
    host.renameFile(aside, lock);
  else
    host.removeFile(aside);
  return same;
}

}  // namespace

std::optional<LockHolder> partLockHolder(Host& host, int part) {
  const std::optional<bandfarm::StateRecord> record = readRecord(host, partLockPath(part));
  if (!record) return std::nullopt;
  return holderOf(*record);
}

bool lockHolderGone(Host& host, int part, const LockHolder& holder) {
  if (holder.computer == host.computerName()) {
    return processGoneHere(host, holder.process, holder.identity);
  }
  // The later sign counts, and a missing file counts as 0. A lock 20 minutes old with progress
  // written 1 minute ago gives 60,000 ms, under the limit of 900,000, so its holder still counts
  // as there.
  const std::int64_t lastSign = std::max(host.modificationTime(partLockPath(part)).value_or(0),
                                         host.modificationTime(partProgressPath(part)).value_or(0));
  return host.unixMillisecondsNow() - lastSign > kForeignLockLimitMilliseconds;
}

PartLock::~PartLock() {
  // Another computer may have taken the lock over after a long silence; its file must then stay.
  const std::optional<LockHolder> holder = partLockHolder(host_, part_);
  if (holder && isOwn(host_, *holder)) host_.removeFile(partLockPath(part_));
}

std::variant<std::unique_ptr<PartLock>, LockRefusal> takePartLock(Host& host, int part) {
  if (auto fault = makeStateDirectory(host)) return LockRefusal{std::nullopt, *fault};
  const std::string lock = partLockPath(part);
  // Twice at most: once more after a gone holder's lock was set aside.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::optional<std::string> fault = host.createExclusively(lock, lockText(host));
    if (!fault) {
      return std::make_unique<PartLock>(host, part, host.modificationTime(lock).value_or(0));
    }
    if (*fault != kAlreadyThere) return LockRefusal{std::nullopt, *fault};
    Result<std::string> text = host.readFile(lock);
    if (failureOf(text) != nullptr) continue;  // released in the meantime
    const LockHolder holder = holderOf(bandfarm::readStateRecord(std::get<std::string>(text)));
    // The order matters: a lock is moved only once its holder counts as gone.
    if (!lockHolderGone(host, part, holder) ||
        !setAsideGoneLock(host, part, std::get<std::string>(text))) {
      return LockRefusal{holder, ""};
    }
  }
  return LockRefusal{partLockHolder(host, part), ""};
}

}  // namespace bandrun
