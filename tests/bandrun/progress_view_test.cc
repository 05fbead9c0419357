/*
 * Feeds the functions that turn views of the parts and a time into text with hand-made values and
 * compares the results exactly. A PartView holds what is known of one part; the estimates are made
 * from views, and the part, job and live lines are made from views and estimates. Times are plain
 * milliseconds passed in by the caller, so no clock is read and the results don't depend on when
 * the tests run. The last steps are the cut to the terminal's width and the escape sequences that
 * redraw in place.
 */
#include "bandrun/progress_view.h"

#include <gtest/gtest.h>

namespace bandrun {
namespace {

constexpr std::int64_t kStart = 1'000'000;

// A part under way has no end yet, so that field stays 0. The last update lies `spent` after the
// start, and the rate is reckoned from `done` over that span.
PartView rendering(int part, long long done, long long total, std::int64_t spent) {
  return PartView{part, PartPhase::rendering, kStart, 0, kStart + spent, done, total};
}

TEST(ProgressView, DurationsInMinutesAndSecondsThenHours) {
  // Fractions of a second are dropped (999 ms is still 0:00) and a negative span counts as 0.
  // Hours appear only when needed: 3'723 s is 1 h, 2 min and 3 s.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0:00"},        {999, "0:00"},        {7'000, "0:07"},
      {750'000, "12:30"}, {3'723'000, "1:02:03"}, {-5, "0:00"}};
  for (const auto& [milliseconds, text] : cases) {
    EXPECT_EQ(durationText(milliseconds), text) << milliseconds;
  }
}

TEST(ProgressView, ThePartsEtaIsTheRestAtTheRateSoFarLessTheTimeSinceTheUpdate) {
  // A quarter in 10 s: 30 s to go at the update, 28 s two seconds later.
  const PartView quarter = rendering(1, 250, 1000, 10'000);
  EXPECT_EQ(partEta(quarter, kStart + 10'000), 30'000);
  EXPECT_EQ(partEta(quarter, kStart + 12'000), 28'000);
  EXPECT_EQ(partEta(quarter, kStart + 60'000), 0);  // late, not negative
  EXPECT_EQ(partEta(rendering(1, 0, 1000, 10'000), kStart), std::nullopt);  // no rate yet
  EXPECT_EQ(partEta(PartView{1, PartPhase::waiting}, kStart), std::nullopt);
}

TEST(ProgressView, TheJobsEtaIsTheLatestPartsPlusRoundsOfTheMeanForPartsNotStarted) {
  const std::int64_t now = kStart + 10'000;
  std::vector<PartView> views = {rendering(1, 500, 1000, 10'000), rendering(2, 250, 1000, 10'000)};
  // Half done in 10 s leaves 10 s, a quarter leaves 30 s. The parts run side by side, so the later
  // end decides, not the sum of 40 s.
  EXPECT_EQ(jobEta(views, now), 30'000);
  // Two more waiting, two at a time: one round of the mean part time (20 s and 40 s: 30 s).
  views.push_back(PartView{3});
  views.push_back(PartView{4});
  EXPECT_EQ(jobEta(views, now), 60'000);
  for (const PartPhase ended : {PartPhase::failed, PartPhase::stopped}) {
    // One ended part is enough to take the estimate away, although part 2 still renders and two
    // more wait.
    views[0] = PartView{1, ended, kStart, now};
    EXPECT_EQ(jobEta(views, now), std::nullopt);  // no picture to wait for
  }
}

TEST(ProgressView, TheEtaShownIsRoundedUpToTheWholeSecond) {
  // Half done in 10 s: 10 s to go at the update, less the time since.
  const PartView half = rendering(1, 500, 1000, 10'000);
  // At 10'001 there are 9'999 ms left, shown as 10 s; at 11'000 exactly 9'000 ms are left, shown
  // as 9 s. Thus 0:00 appears only once nothing is left.
  const std::pair<std::int64_t, const char*> cases[] = {
      {10'000, "ETA 0:10"}, {10'001, "ETA 0:10"}, {10'999, "ETA 0:10"}, {11'000, "ETA 0:09"},
      {19'001, "ETA 0:01"}, {19'999, "ETA 0:01"}, {20'000, "ETA 0:00"}, {25'000, "ETA 0:00"}};
  for (const auto& [since, eta] : cases) {
    const std::string line = partLine(half, kStart + since);
    EXPECT_EQ(line.substr(line.rfind("ETA")), eta) << since;
  }
  // The two times round in opposite ways: 19.5 s elapsed shows as 0:19, while the 0.5 s to go
  // shows as 0:01.
  EXPECT_EQ(plainLine(half, kStart + 19'500), "bandrun: part 1: 50% (0:19, ETA 0:01)\n");
}

TEST(ProgressView, PartLinesTellStatePercentElapsedAndEta) {
  const std::int64_t now = kStart + 12'000;
  EXPECT_EQ(partLine(rendering(2, 400, 1000, 12'000), now),
            "part 2   rendering   40%   0:12     ETA 0:18");
  // A total of 0 must give 0 % and an unknown ETA, not a division by zero. The elapsed time runs
  // to `now`, not to the last update, which here is the start itself.
  EXPECT_EQ(partLine(rendering(2, 0, 0, 0), now), "part 2   rendering    0%   0:12     ETA ?");
  EXPECT_EQ(partLine(PartView{3}, now), "part 3   waiting    ");
  // For an ended part the time stops at its end: 65 s gives 1:05, whatever `now` is. The ETA is
  // left out, but the spaces before it stay.
  EXPECT_EQ(partLine(PartView{1, PartPhase::rendered, kStart, kStart + 65'000, 0, 7, 7}, now),
            "part 1   rendered   100%   1:05     ");
  EXPECT_EQ(partLine(PartView{4, PartPhase::failed, kStart, kStart + 3'000, 0, 12, 100}, now),
            "part 4   failed      12%   0:03     ");
  EXPECT_EQ(partLine(PartView{5, PartPhase::stopped, kStart, kStart + 8'000, 0, 61, 100}, now),
            "part 5   stopped     61%   0:08     ");
}

TEST(ProgressView, TheJobLineCountsThePartsRendered) {
  const std::int64_t now = kStart + 10'000;
  std::vector<PartView> views = {PartView{1, PartPhase::rendered, kStart, kStart + 5'000},
                                 rendering(2, 500, 1000, 10'000)};
  EXPECT_EQ(jobLine(views, kStart, now), "job      1 of 2 parts rendered        0:10     ETA 0:10");
  views[1] = PartView{2, PartPhase::failed, kStart, now};
  EXPECT_EQ(jobLine(views, kStart, now), "job      1 of 2 parts rendered, 1 failed  0:10     ");
  views.push_back(PartView{3, PartPhase::stopped, kStart, now});
  EXPECT_EQ(jobLine(views, kStart, now),
            "job      1 of 3 parts rendered, 1 failed, 1 stopped  0:10     ");
  // With the failed part taken out, the stopped one must be named without a failed count before
  // it.
  views.erase(views.begin() + 1);
  EXPECT_EQ(jobLine(views, kStart, now), "job      1 of 2 parts rendered, 1 stopped  0:10     ");
}

TEST(ProgressView, LiveLinesAreCutShortOfTheTerminalsWidth) {
  const std::vector<std::string> lines =
      liveLines({rendering(1, 400, 1000, 12'000)}, kStart, kStart + 12'000, 20);
  // A width of 20 leaves 19 characters. A line that wrapped would take two rows, and the redraw,
  // which moves up one row for each line, would then end too low.
  EXPECT_EQ(lines, (std::vector<std::string>{"part 1   rendering ", "job      0 of 1 par"}));
}

TEST(ProgressView, ARedrawMovesUpOverTheLinesShownBeforeAndErasesWhatIsLeft) {
  // With nothing shown before there must be no move at all: terminals take a count of 0 in the
  // cursor-up sequence as 1, which would overwrite the row above.
  EXPECT_EQ(redrawText(0, {"a", "b"}), "a\x1b[K\nb\x1b[K\n\x1b[J");
  // Two rows were shown and one is written, so the final erase to the end of the screen removes
  // the second.
  EXPECT_EQ(redrawText(2, {"c"}), "\r\x1b[2Ac\x1b[K\n\x1b[J");
  EXPECT_EQ(redrawText(3, {}), "\r\x1b[3A\x1b[J");
}

TEST(ProgressView, PlainLinesTellTheTenthReached) {
  const PartView view = rendering(2, 400, 1000, 12'000);
  EXPECT_EQ(tenthsOf(view), 4);
  EXPECT_EQ(tenthsOf(rendering(2, 399, 1000, 12'000)), 3);
  EXPECT_EQ(plainLine(view, kStart + 12'000), "bandrun: part 2: 40% (0:12, ETA 0:18)\n");
}

}  // namespace
}  // namespace bandrun
