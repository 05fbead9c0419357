// The lines that show a job's renders as they go: one per part (state, percent, elapsed, ETA)
// and one for the job (parts rendered of parts, the job's ETA), as live lines redrawn in place
// on a terminal and as plain lines elsewhere. Pure: times are Unix milliseconds given by the
// caller, so every line is a table test.
//
// The ETA comes from the rate so far: a part that rendered `done` of `total` pixels in the time
// from its start to its progress's last update needs (total - done) at that rate, less the time
// since that update. The job's ETA is the latest running part's, plus, for parts not started
// yet, the mean time of a part so far for each round of parts rendering at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bandrun {

// stopped: its render was ended by a signal, on whichever computer.
enum class PartPhase { waiting, rendering, rendered, failed, stopped };

struct PartView {
  int part = 0;
  PartPhase phase = PartPhase::waiting;
  std::int64_t start = 0;    // when its render began
  std::int64_t end = 0;      // when it ended (rendered, failed, stopped)
  std::int64_t updated = 0;  // when its progress was last written
  long long done = 0;        // pixels rendered of `total`
  long long total = 0;
};

// "0:07", "12:30", "1:02:03".
std::string durationText(std::int64_t milliseconds);

// Whole percent rendered, 0 when nothing is known.
int percentOf(const PartView& view);

// How long the part still needs; nothing while the rate is not yet known. Shown rounded up to
// the whole second, so that "ETA 0:00" means nothing is left.
std::optional<std::int64_t> partEta(const PartView& view, std::int64_t now);
std::optional<std::int64_t> jobEta(const std::vector<PartView>& views, std::int64_t now);

// "part 2   rendering   40%   0:12   ETA 0:18"
std::string partLine(const PartView& view, std::int64_t now);
// "job      1 of 4 parts rendered   0:27   ETA 0:30"; a failed or stopped part counted after
// the rendered ones, and no ETA then: the picture waits for someone to render that part.
std::string jobLine(const std::vector<PartView>& views, std::int64_t jobStart, std::int64_t now);

// The part and job lines, each cut to `width` - 1 columns so that no terminal wraps them.
std::vector<std::string> liveLines(const std::vector<PartView>& views, std::int64_t jobStart,
                                   std::int64_t now, int width);

// The bytes that replace `shownBefore` lines drawn last time (just above the cursor) by
// `lines`; with no lines, the earlier ones are erased.
std::string redrawText(int shownBefore, const std::vector<std::string>& lines);

// How many tenths of the part are rendered (0 to 10).
int tenthsOf(const PartView& view);

// "bandrun: part 2: 40% (0:12, ETA 0:18)\n"
std::string plainLine(const PartView& view, std::int64_t now);

}  // namespace bandrun
