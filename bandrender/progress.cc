#include "bandrender/progress.h"

namespace bandrender {
namespace {

constexpr long long kRewriteMilliseconds = 1000;
constexpr long long kLargestCount = 1LL << 40;  // far above 65535 x 65535 pixels

// "#" stands for one or more digits.
constexpr std::string_view kRecordPattern = "Rendered # of # pixels (#%)\r";

enum class Match { no, partly, whole };

struct RecordMatch {
  Match match = Match::no;
  PixelCount counted;
};

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// How far `text` follows the record's pattern, and the first two numbers when it does.
RecordMatch matchRecord(std::string_view text) {
  std::size_t at = 0;
  bool inNumber = false;
  int numbers = 0;
  long long values[2] = {0, 0};
  for (const char character : text) {
    if (kRecordPattern[at] == '#' && isDigit(character)) {
      if (numbers < 2) {
        values[numbers] = values[numbers] * 10 + (character - '0');
        if (values[numbers] > kLargestCount) return {};
      }
      inNumber = true;
      continue;
    }
    if (kRecordPattern[at] == '#') {
      if (!inNumber) return {};
      inNumber = false;
      ++numbers;
      ++at;
    }
    if (character != kRecordPattern[at]) return {};
    ++at;
    if (at == kRecordPattern.size()) return {Match::whole, {values[0], values[1]}};
  }
  return {Match::partly, {}};
}

}  // namespace

std::string ProgressRecords::take(std::string_view bytes,
                                  const std::function<void(PixelCount)>& counted) {
  std::string passed;
  for (const char character : bytes) {
    if (held_.empty() && !(atLineStart_ && character == kRecordPattern.front())) {
      const bool endsHiddenRecords = afterHiddenRecord_ && character == '\n';
      afterHiddenRecord_ = false;
      atLineStart_ = character == '\n' || character == '\r';
      if (!endsHiddenRecords) passed += character;
      continue;
    }
    held_ += character;
    const RecordMatch found = matchRecord(held_);
    if (found.match == Match::partly) continue;
    if (found.match == Match::whole) {
      counted(found.counted);
      if (shown_) passed += held_;
      afterHiddenRecord_ = !shown_;
      atLineStart_ = true;
    } else {
      passed += held_;
      afterHiddenRecord_ = false;
      atLineStart_ = character == '\n' || character == '\r';
    }
    held_.clear();
  }
  return passed;
}

std::string ProgressRecords::rest() {
  std::string held;
  held.swap(held_);
  return held;
}

ProgressFile::ProgressFile(ProgressWriter writer, HostFiles& files, long long total)
    : writer_(std::move(writer)), files_(files), counted_{0, total},
      start_(writer_.nowMilliseconds()) {
  write();
}

void ProgressFile::count(PixelCount counted) {
  counted_ = counted;
  writeWhenDue();
}

void ProgressFile::pulse() { writeWhenDue(); }

void ProgressFile::finish(RenderState state) {
  state_ = state;
  write();
}

void ProgressFile::writeWhenDue() {
  if (writer_.nowMilliseconds() - written_ >= kRewriteMilliseconds) write();
}

bandfarm::RenderProgress ProgressFile::record() const {
  return {writer_.computer, writer_.process, start_, written_, counted_.done, counted_.total,
          state_, writer_.processIdentity};
}

// Kept before the file is written: a stop that comes while the last record is written must not
// take back the end told there, and on Windows, where the stop's write runs beside this one, no
// write that follows a stop's may take the stop back.
void ProgressFile::keepStoppedRecord() {
  if (state_ != RenderState::rendering) {
    files_.keepStoppedRecord(writer_.path, "");
    return;
  }
  bandfarm::RenderProgress stopped = record();
  stopped.state = RenderState::stopped;
  files_.keepStoppedRecord(writer_.path, bandfarm::renderProgressTextBeforeTime(stopped));
}

void ProgressFile::write() {
  written_ = writer_.nowMilliseconds();
  keepStoppedRecord();
  const bandfarm::FileStatus status =
      files_.replaceFile(writer_.path, bandfarm::renderProgressText(record()));
  if (status != bandfarm::FileStatus::Ok && !fault_) fault_ = status;
}

}  // namespace bandrender
