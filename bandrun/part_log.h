// The log of a part, part<N>.log in the job's directory: each run of the part appends its
// renderer's standard output and error behind a header line of its own (the time, the
// computer, the try), so that a failed try's messages survive its retry or a rerun.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bandrun/machine.h"

namespace bandrun {

// How many of the log's last lines a failed part's message shows.
inline constexpr int kLogTailLines = 5;

// "=== bandrun: part 2, try 3, on node7, 2026-12-25 19:30:01 UTC ===\n"
std::string logHeader(int part, int tryNumber, const std::string& computer,
                      std::int64_t unixMilliseconds);

// How many tries of the part a log's text holds: its header lines.
int triesInLog(std::string_view log);

// The last `count` lines that hold text, each as a terminal leaves it (what follows its last
// CR), with control characters shown as '?' so that no escape sequence reaches the terminal.
std::vector<std::string> lastLines(std::string_view log, int count);

// "2026-12-25 19:30:01 UTC"
std::string utcTimeText(std::int64_t unixMilliseconds);

// Appends the header of the part's next try to its log. Nothing, or the reason.
std::optional<std::string> beginPartLog(Machine& machine, int part);

// The last try's last lines, for a failed part's message; empty when it wrote none.
std::vector<std::string> partLogTail(Machine& machine, int part);

}  // namespace bandrun
