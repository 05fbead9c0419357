// What tells a process from a later one that the system gives the same id after it ended, so
// that a record naming a process (a part's lock, a render's progress) is not kept alive by a
// stranger.
#pragma once

#include <optional>
#include <string>

namespace bandfarm {

// The boot's id and the process's start time in clock ticks since boot ("<boot id>/<ticks>"),
// so that a reboot changes it too; nothing when there is no such process or it cannot be told.
// POSIX only: bandrun, which compares them, runs on POSIX computers only, and under Wine a
// process id is Windows's own, not the computer's.
std::optional<std::string> processStartIdentity(long long process);

}  // namespace bandfarm
