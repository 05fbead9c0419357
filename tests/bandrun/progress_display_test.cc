#include "bandrun/progress_display.h"

#include <gtest/gtest.h>

#include "bandrun/local_run.h"
#include "bandrun/part_run.h"
#include "common/state_record.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

constexpr long long kPixels = 1000;

// Two parts rendered here; while they run, each timed wait moves the clock by `step` and
// part 1's progress file by 7 % of its pixels, until it is whole and the renders end.
class ProgressShown : public ::testing::Test {
 protected:
  ProgressShown() { testing::putJob(memory.host, 2); }

  void renderWithProgress(int step) {
    memory.programs.whileRunning = [this, step](int milliseconds) {
      EXPECT_EQ(milliseconds, kRedrawIntervalMilliseconds);
      memory.host.now += step;
      memory.host.wall += step;
      if (start_ == 0) start_ = memory.host.wall - step;
      done_ = std::min(kPixels, done_ + 70);
      writeProgress(1, done_);
      return done_ < kPixels;
    };
    EXPECT_EQ(runLocal(memory.machine, LocalOptions{}), std::nullopt);
  }

  void writeProgress(int part, long long done) {
    memory.host.files["/job/.bandrun/part" + std::to_string(part) + ".progress"] =
        bandfarm::stateRecordText({{"computer", "here"},
                                   {"process", "4242"},
                                   {"start", std::to_string(start_)},
                                   {"updated", std::to_string(memory.host.wall)},
                                   {"done", std::to_string(done)},
                                   {"total", std::to_string(kPixels)},
                                   {"state", "rendering"}});
  }

  // Part N at 30 % after 9 s, rendered by another computer.
  void renderedElsewhere(int part) {
    memory.host.files["/job/.bandrun/part" + std::to_string(part) + ".progress"] =
        bandfarm::stateRecordText({{"computer", "elsewhere"},
                                   {"process", "7"},
                                   {"start", std::to_string(memory.host.wall - 9000)},
                                   {"updated", std::to_string(memory.host.wall)},
                                   {"done", "300"},
                                   {"total", "1000"},
                                   {"state", "rendering"}});
  }

  static int count(const std::string& text, const std::string& piece) {
    int found = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
      ++found;
    }
    return found;
  }

  testing::MemoryMachine memory;
  long long done_ = 0;
  std::int64_t start_ = 0;
};

TEST_F(ProgressShown, ElsewhereEachTenthOfAPartIsOnePlainLine) {
  renderWithProgress(500);
  const std::string& output = memory.console.output;
  EXPECT_EQ(output.find('\r'), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
  // 7 % a step of 0.5 s, read after each: the first read finds 7 %, then 14 %, 21 %, ... 98 %.
  // Each tenth once, at the first read past it; the whole part is told by its end's line.
  std::vector<std::string> percents;
  const std::string plain = "bandrun: part 1: ";
  for (std::size_t at = output.find(plain); at != std::string::npos;
       at = output.find(plain, at + 1)) {
    percents.push_back(output.substr(at + plain.size(), output.find('%', at) - at - plain.size()));
  }
  EXPECT_EQ(percents, (std::vector<std::string>{"14", "21", "35", "42", "56", "63", "70", "84",
                                                "91"}))
      << output;
  // 14 % in 1 s: 6.1 s to go, shown as the 7th second.
  EXPECT_NE(output.find("bandrun: part 1: 14% (0:01, ETA 0:07)\n"), std::string::npos) << output;
  EXPECT_EQ(count(output, "bandrun: part 2: "), 0) << output;  // it wrote no progress
  EXPECT_NE(output.find("bandrun: part 1 rendered in 0:07\n"), std::string::npos) << output;
}

TEST_F(ProgressShown, OnATerminalTheLinesAreRedrawnInPlaceAtMostFourTimesASecond) {
  memory.console.width = 40;
  renderWithProgress(100);  // 14 timed waits of 100 ms: a redraw every third one at most
  const std::string& output = memory.console.output;
  const int redraws = count(output, "\r\x1b[3A");
  EXPECT_GE(redraws, 4) << output;
  EXPECT_LE(redraws, 14 / 3 + 4) << output;  // and for each end and message above the lines
  EXPECT_NE(output.find("part 1   rendering   42%   0:00     ETA"), std::string::npos) << output;
  EXPECT_NE(output.find("job      0 of 2 parts rendered        0\x1b[K"), std::string::npos)
      << output;
  EXPECT_EQ(output.find("bandrun: part 1: "), std::string::npos) << output;  // no plain lines
  // The ends are printed above the lines, which are taken away at the end.
  EXPECT_NE(output.find("\r\x1b[3A\x1b[Jbandrun: part 1 rendered in 0:01\n"), std::string::npos)
      << output;
  const std::string lastRender = "\r\x1b[3A\x1b[J";
  const std::size_t erased = output.rfind(lastRender);
  ASSERT_NE(erased, std::string::npos);
  EXPECT_EQ(output.substr(erased + lastRender.size()),
            "bandrun: the picture chess.TGA is complete\n");
  // Each live row as the terminal shows it, cut short of its width so that none wraps.
  std::string shown;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output[at] == '\x1b') {
      at = output.find_first_of("AJK", at);
    } else if (output[at] != '\r') {
      shown += output[at];
    }
  }
  for (std::size_t start = 0, end = 0; (end = shown.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string row = shown.substr(start, end - start);
    if (row.starts_with("part ") || row.starts_with("job ")) {
      EXPECT_LE(row.size(), 39u) << row;
    }
  }
}

TEST_F(ProgressShown, APartsPlainLinesTellOfThatPartAlone) {
  renderedElsewhere(1);
  EXPECT_EQ(runPart(memory.machine, 2, false), std::nullopt);
  EXPECT_EQ(memory.console.output.find("bandrun: part 1: "), std::string::npos)
      << memory.console.output;
}

TEST_F(ProgressShown, APartRunHereShowsTheOtherPartsAsTheirProgressFilesTell) {
  memory.console.width = 80;
  renderedElsewhere(1);
  EXPECT_EQ(runPart(memory.machine, 2, false), std::nullopt);
  const std::string& output = memory.console.output;
  // 30 % in 9 s: 21 s to go, less the moments of this run's own writes.
  EXPECT_NE(output.find("part 1   rendering   30%   0:09     ETA 0:2"), std::string::npos)
      << output;
  EXPECT_NE(output.find("part 2   rendering    0%   0:00     ETA ?"), std::string::npos) << output;
}

}  // namespace
}  // namespace bandrun
