/*
 * Turns part views and a given time into text: durations, percents, estimates, the part and job
 * lines, and the terminal codes that redraw them. The estimates build on each other: a part's rate
 * gives its time left, and the job's adds to the longest of those a mean part time for the parts
 * still waiting. liveLines makes the block and redrawText the bytes that replace the last one,
 * while the caller keeps the number of lines drawn and passes it back.
 */
#include "bandrun/progress_view.h"

#include <algorithm>

namespace bandrun {
namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr char kUnknownEta[] = "ETA ?";

// Cursor and erase sequences of VT100 and xterm, which every terminal of today understands:
//   ESC [ n A   the cursor n rows up      ESC [ K   erase to the end of the row
//   ESC [ J     erase to the end of the screen
constexpr char kEraseRow[] = "\x1b[K";
constexpr char kEraseBelow[] = "\x1b[J";
std::string rowsUp(int rows) { return "\x1b[" + std::to_string(rows) + "A"; }

std::string twoDigits(std::int64_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

// Text already as wide as the column is returned whole, so a long value pushes the rest of the
// line right instead of being cut.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

const char* phaseName(PartPhase phase) {
  switch (phase) {
    case PartPhase::waiting:
      return "waiting";
    case PartPhase::rendering:
      return "rendering";
    case PartPhase::rendered:
      return "rendered";
    case PartPhase::failed:
      return "failed";
    case PartPhase::stopped:
      break;
  }
  return "stopped";
}

bool hasEnded(const PartView& view) {
  return view.phase != PartPhase::waiting && view.phase != PartPhase::rendering;
}

// No picture to wait for until someone renders that part again.
bool holdsThePictureBack(const PartView& view) {
  return view.phase == PartPhase::failed || view.phase == PartPhase::stopped;
}

long long countIn(const std::vector<PartView>& views, PartPhase phase) {
  return std::count_if(views.begin(), views.end(),
                       [phase](const PartView& view) { return view.phase == phase; });
}

// An ended part's time stands still at its end, a running one's grows with now. A start later than
// that, as another computer's clock may give, counts as 0.
std::int64_t elapsedOf(const PartView& view, std::int64_t now) {
  if (view.phase == PartPhase::waiting) return 0;
  return std::max<std::int64_t>(0, (hasEnded(view) ? view.end : now) - view.start);
}

// Rounded up: a part with a millisecond left still needs a second.
std::string etaText(std::optional<std::int64_t> eta) {
  if (!eta) return kUnknownEta;
  // Adding 999 before the division rounds up: 17,001 ms becomes 18,000 and shows as 0:18, while 0
  // stays 0:00.
  return "ETA " + durationText((std::max<std::int64_t>(0, *eta) + kSecond - 1) / kSecond * kSecond);
}

// A part's whole time: what it took, or what it is expected to take.
std::optional<std::int64_t> partDuration(const PartView& view, std::int64_t now) {
  if (view.phase == PartPhase::rendered) return view.end - view.start;
  if (view.phase != PartPhase::rendering) return std::nullopt;
  const std::optional<std::int64_t> eta = partEta(view, now);
  if (!eta) return std::nullopt;
  // Between two updates the elapsed time grows as the estimate shrinks, so the sum holds steady
  // until the estimate reaches 0.
  return elapsedOf(view, now) + *eta;
}

}  // namespace

std::string durationText(std::int64_t milliseconds) {
  const std::int64_t seconds = std::max<std::int64_t>(0, milliseconds) / kSecond;
  const std::int64_t hours = seconds * kSecond / kHour;
  // Minutes are taken within the hour: 3,723,000 ms is 3723 seconds, so 1 hour, 62 % 60 = 2
  // minutes and 3 seconds, "1:02:03".
  const std::int64_t minutes = seconds * kSecond / kMinute % 60;
  if (hours > 0) {
    return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds % 60);
  }
  return std::to_string(minutes) + ":" + twoDigits(seconds % 60);
}

int percentOf(const PartView& view) {
  if (view.phase == PartPhase::rendered) return 100;
  if (view.total <= 0) return 0;
  // Multiplying first keeps the percent in whole-number division: 399 of 1000 pixels gives 39,
  // where 399 / 1000 would give 0.
  return static_cast<int>(std::clamp(view.done * 100 / view.total, 0LL, 100LL));
}

std::optional<std::int64_t> partEta(const PartView& view, std::int64_t now) {
  if (view.phase != PartPhase::rendering || view.done <= 0 || view.total <= 0) return std::nullopt;
  const std::int64_t spent = view.updated - view.start;
  if (spent <= 0) return std::nullopt;
  const long long left = std::max(0LL, view.total - view.done);
  // With 40 of 100 pixels done 12 seconds after the start, the other 60 need 12 * 60 / 40 = 18
  // seconds; one second after that update, 17 are left. Doubles keep milliseconds times pixels
  // from overflowing an integer.
  const auto needed = static_cast<std::int64_t>(static_cast<double>(spent) *
                                                static_cast<double>(left) /
                                                static_cast<double>(view.done));
  return std::max<std::int64_t>(0, needed - (now - view.updated));
}

std::optional<std::int64_t> jobEta(const std::vector<PartView>& views, std::int64_t now) {
  std::int64_t latest = 0;
  std::int64_t durations = 0;
  int timed = 0;
  int rendering = 0;
  int waiting = 0;
  for (const PartView& view : views) {
    if (holdsThePictureBack(view)) return std::nullopt;
    if (view.phase == PartPhase::waiting) ++waiting;
    if (view.phase == PartPhase::rendering) {
      const std::optional<std::int64_t> eta = partEta(view, now);
      if (!eta) return std::nullopt;
      latest = std::max(latest, *eta);
      ++rendering;
    }
    if (const std::optional<std::int64_t> duration = partDuration(view, now)) {
      durations += *duration;
      ++timed;
    }
  }
  if (waiting == 0) return latest;
  if (timed == 0) return std::nullopt;
  // At least 1, since with no part rendering the division below would be by zero.
  const int atOnce = std::max(rendering, 1);
  // Rounded up, as a round that is not full takes a part's time too: 3 waiting parts with 2 at
  // once make 2 rounds. With 30 seconds left for the latest running part and a mean of 60, the job
  // needs 30 + 2 * 60 = 150 seconds.
  const int rounds = (waiting + atOnce - 1) / atOnce;
  return latest + rounds * (durations / timed);
}

std::string partLine(const PartView& view, std::int64_t now) {
  std::string line = padded("part " + std::to_string(view.part), 9) +
                     padded(phaseName(view.phase), 11);
  if (view.phase == PartPhase::waiting) return line;
  const std::string percent = std::to_string(percentOf(view)) + "%";
  // The percent is set flush right in 4 columns. The min keeps the unsigned subtraction from
  // wrapping round on a longer text.
  line += padded(std::string(4 - std::min<std::size_t>(4, percent.size()), ' ') + percent, 7) +
          padded(durationText(elapsedOf(view, now)), 9);
  if (view.phase == PartPhase::rendering) line += etaText(partEta(view, now));
  return line;
}

std::string jobLine(const std::vector<PartView>& views, std::int64_t jobStart, std::int64_t now) {
  std::string line = padded("job", 9) + std::to_string(countIn(views, PartPhase::rendered)) +
                     " of " + std::to_string(views.size()) + " parts rendered";
  for (const PartPhase phase : {PartPhase::failed, PartPhase::stopped}) {
    if (const long long count = countIn(views, phase); count > 0) {
      line += ", " + std::to_string(count) + " " + phaseName(phase);
    }
  }
  // The two spaces go in before the padding, so a gap remains even when the counts run past the
  // column.
  line = padded(line + "  ", 38) + padded(durationText(now - jobStart), 9);
  if (std::none_of(views.begin(), views.end(), holdsThePictureBack)) {
    line += etaText(jobEta(views, now));
  }
  return line;
}

std::vector<std::string> liveLines(const std::vector<PartView>& views, std::int64_t jobStart,
                                   std::int64_t now, int width) {
  std::vector<std::string> lines;
  lines.reserve(views.size() + 1);
  for (const PartView& view : views) lines.push_back(partLine(view, now));
  lines.push_back(jobLine(views, jobStart, now));
  // The width is a count of bytes here, which fits because the lines hold ASCII alone. A wrapped
  // line would take two rows and put the next redraw's cursor move out.
  const auto columns = static_cast<std::size_t>(std::max(width - 1, 1));
  for (std::string& line : lines) {
    if (line.size() > columns) line.resize(columns);
  }
  return lines;
}

std::string redrawText(int shownBefore, const std::vector<std::string>& lines) {
  // No move is sent for 0 rows, because terminals take a count of 0 in this sequence as 1.
  std::string text = shownBefore > 0 ? "\r" + rowsUp(shownBefore) : "";
  if (lines.empty()) return text + kEraseBelow;
  for (const std::string& line : lines) text += line + kEraseRow + "\n";
  // Rows left over from a longer block go.
  return text + kEraseBelow;
}

int tenthsOf(const PartView& view) { return percentOf(view) / 10; }

std::string plainLine(const PartView& view, std::int64_t now) {
  return "bandrun: part " + std::to_string(view.part) + ": " + std::to_string(percentOf(view)) +
         "% (" + durationText(elapsedOf(view, now)) + ", " + etaText(partEta(view, now)) + ")\n";
}

}  // namespace bandrun
