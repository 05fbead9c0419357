/*
 * Keeps the log of a part as one growing file in which a header line opens each try. beginPartLog
 * counts the headers already there to number the new try, so the number comes from the log itself.
 * partLogTail finds the last header and gives the last lines after it, cleaned up roughly as a
 * terminal would show them.
 */
#include "bandrun/part_log.h"

#include <chrono>

#include "bandrun/job_state.h"

namespace bandrun {
namespace {

// Written by logHeader and searched for by triesInLog and partLogTail; if it changed, the tries in
// existing logs would no longer be counted.
constexpr std::string_view kHeaderStart = "=== bandrun: part ";

std::string twoDigits(unsigned value) {
  return std::string(value < 10 ? "0" : "") + std::to_string(value);
}

// What a terminal shows of the line: the text after its last CR, control characters as '?'.
std::string shownLine(std::string_view line) {
  // Removed first, or the search for the last CR would find this one and leave nothing:
  // "10%\r20%\r" becomes "20%".
  if (line.ends_with('\r')) line.remove_suffix(1);  // a CR LF line end
  const std::size_t lastReturn = line.rfind('\r');
  if (lastReturn != std::string_view::npos) line.remove_prefix(lastReturn + 1);
  std::string shown(line);
  for (char& character : shown) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, cannot turn negative and pass for
    // control characters.
    const auto code = static_cast<unsigned char>(character);
    if (code < 0x20 || code == 0x7f) character = '?';
  }
  return shown;
}

bool holdsText(const std::string& line) {
  return line.find_first_not_of(' ') != std::string::npos;
}

std::string logText(Machine& machine, int part) {
  Result<std::string> read = machine.host.readFile(partLogPath(part));
  // An unreadable log counts as empty, so the next try is numbered 1.
  if (failureOf(read) != nullptr) return "";
  return std::get<std::string>(std::move(read));
}

}  // namespace

std::string utcTimeText(std::int64_t unixMilliseconds) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds(unixMilliseconds)};
  // For example, 90,061,000 ms is one day and 3,661 s, which gives 1970-01-02 01:01:01 UTC.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  return std::to_string(static_cast<int>(date.year())) + "-" +
         twoDigits(static_cast<unsigned>(date.month())) + "-" +
         twoDigits(static_cast<unsigned>(date.day())) + " " +
         twoDigits(static_cast<unsigned>(clock.hours().count())) + ":" +
         twoDigits(static_cast<unsigned>(clock.minutes().count())) + ":" +
         twoDigits(static_cast<unsigned>(clock.seconds().count())) + " UTC";
}

std::string logHeader(int part, int tryNumber, const std::string& computer,
                      std::int64_t unixMilliseconds) {
  return std::string(kHeaderStart) + std::to_string(part) + ", try " + std::to_string(tryNumber) +
         ", on " + computer + ", " + utcTimeText(unixMilliseconds) + " ===\n";
}

int triesInLog(std::string_view log) {
  int tries = 0;
  for (std::size_t start = 0; start < log.size();) {
    if (log.substr(start).starts_with(kHeaderStart)) ++tries;
    const std::size_t end = log.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return tries;
}

std::vector<std::string> lastLines(std::string_view log, int count) {
  std::vector<std::string> lines;
  std::size_t end = log.size();
  while (end > 0 && static_cast<int>(lines.size()) < count) {
    // Works backwards; `end` is the log's size or the newline that closes the line. For "a\nb\n"
    // the first round finds the final newline and an empty line, which is skipped without
    // counting; then come "b" and "a", each put in front to keep the file's order.
    const std::size_t newline = log.rfind('\n', end - 1);
    const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    std::string line = shownLine(log.substr(start, end - start));
    if (holdsText(line)) lines.insert(lines.begin(), std::move(line));
    end = newline == std::string_view::npos ? 0 : newline;
  }
  return lines;
}

std::optional<std::string> beginPartLog(Machine& machine, int part) {
  const std::string log = logText(machine, part);
  // A line break first when an earlier try's last line was cut off: the header starts a line.
  const std::string lineEnd = log.empty() || log.ends_with('\n') ? "" : "\n";
  return machine.host.appendToFile(
      partLogPath(part), lineEnd + logHeader(part, triesInLog(log) + 1, machine.host.computerName(),
                                             machine.host.unixMillisecondsNow()));
}

std::vector<std::string> partLogTail(Machine& machine, int part) {
  const std::string log = logText(machine, part);
  // The last try's own lines: those after its header.
  const std::size_t header = log.rfind(kHeaderStart);
  const std::size_t start = header == std::string::npos ? 0 : log.find('\n', header);
  // A last header without its line end has nothing after it.
  if (start == std::string::npos) return {};
  return lastLines(std::string_view(log).substr(start), kLogTailLines);
}

}  // namespace bandrun
