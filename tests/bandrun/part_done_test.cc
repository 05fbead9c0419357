// When a part is done, decided in one place, and what rests on it: `local --resume` keeps the
// parts that are done, `glue --from-bands` glues only when every part is, and `--retries`
// tries a failed render again after growing pauses.
#include <gtest/gtest.h>

#include "bandrun/band_currency.h"
#include "bandrun/glue_from_bands.h"
#include "bandrun/job_state.h"
#include "bandrun/local_run.h"
#include "bandrun/part_run.h"
#include "bandrun/progress_display.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

using testing::bandImage;

// Starts from a job whose three parts all count as done: each band has the right rows, is newer
// than the scene, and has no render record beside it. A test then spoils one thing, so the NotDone
// value it gets comes from that change alone.
class PartDone : public ::testing::Test {
 protected:
  PartDone() {
    testing::putJob(host(), 3);  // 64 x 48 in rows 0-16, 16-32, 32-48
    host().files["/job/chess.pov"] = "camera {}";
    host().times["/job/chess.pov"] = kInputs;
    // Part 2 gets 16 rows from row 16 and part 3 gets 16 rows from row 32, the ranges their part
    // files ask for.
    for (int part = 1; part <= 3; ++part) putBand(part, bandImage(64, 16 * (part - 1), 16));
  }
  testing::MemoryHost& host() { return memory.host; }
  // The default time lies after the inputs, so the band is current; a test passes an earlier one,
  // such as kInputs - 1, for a band left by an earlier run.
  void putBand(int part, const std::string& bytes, std::int64_t time = kInputs + 10) {
    const std::string path = "/job/part" + std::to_string(part) + ".tga";
    host().files[path] = bytes;
    host().times[path] = time;
  }
  // std::get throws if readPart gave back anything but PartSteps, so a part file that cannot be
  // read ends the test here.
  PartSteps steps(int part) { return std::get<PartSteps>(readPart(memory.machine, part)); }
  NotDone notDone(int part) { return partDoneness(host(), part, steps(part)).notDone; }
  // The record of a render of part N by bandrun, as it is left when it ended.
  void recordRender(int part, const std::string& state, const Fingerprint& fingerprint) {
    // The start, kInputs + 1, lies between the inputs and the band's default kInputs + 10, so the
    // times fit a render that wrote this band. A second call for the same part replaces its
    // record.
    host().files["/job/" + partRecordPath(part)] =
        "start=" + std::to_string(kInputs + 1) + "\nstate=" + state +
        "\nline=" + fingerprint.line + "\nscene=" + fingerprint.scene +
        "\nrenderer=" + fingerprint.renderer + "\n";
  }
  // Reads the part off the last argument, the end row: "-e32" gives 32 / 16 = 2. This holds only
  // while that option stays last and each part has 16 rows. The order is that of the starts, and a
  // part tried twice appears twice.
  std::vector<int> renderedParts() const {
    std::vector<int> parts;
    for (const Words& arguments : memory.programs.started) {
      if (arguments[0] == "bandrender") parts.push_back(std::stoi(arguments.back().substr(2)) / 16);
    }
    return parts;
  }

  // Stands well above zero, so that a test can place files a little before or after it.
  static constexpr std::int64_t kInputs = 600'000'000;
  testing::MemoryMachine memory;
};

struct BandCase {
  const char* name;
  std::string band;  // part 2's band image; empty: none
  NotDone expected;
};

class BandImages : public PartDone, public ::testing::WithParamInterface<BandCase> {};

// Only part 2's band changes and no record exists for it, so the verdict rests on the image
// itself.
TEST_P(BandImages, AreDoneOnlyWhenTheyHoldExactlyThePartsRows) {
  // An empty string stands for a missing file, which has to be erased because the fixture already
  // put a good band there.
  if (GetParam().band.empty()) {
    host().files.erase("/job/part2.tga");
  } else {
    putBand(2, GetParam().band);
  }
  EXPECT_EQ(notDone(2), GetParam().expected);
}

// Part 2 needs 64 columns and rows 16-32. One column, one starting row or one row of height off is
// enough for otherRows, while bytes after the picture do no harm. HeaderOnly keeps 10 bytes, fewer
// than the 18 of a TGA header, so a file that ends inside its header has to be handled too.
INSTANTIATE_TEST_SUITE_P(
    Headers, BandImages,
    ::testing::Values(BandCase{"Exact", bandImage(64, 16, 16), NotDone::none},
                      BandCase{"FromADosComputerWithATrailer", bandImage(64, 16, 16) + "TRUEVISION",
                               NotDone::none},
                      BandCase{"Missing", "", NotDone::noBand},
                      BandCase{"OtherFirstRow", bandImage(64, 15, 16), NotDone::otherRows},
                      BandCase{"OtherWidth", bandImage(63, 16, 16), NotDone::otherRows},
                      BandCase{"CutShort", bandImage(64, 16, 15), NotDone::otherRows},
                      BandCase{"ARowTooMany", bandImage(64, 16, 17), NotDone::otherRows},
                      BandCase{"HeaderOnly", bandImage(64, 16, 0).substr(0, 10),
                               NotDone::otherRows}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene moves to kInputs + 20, past the band's kInputs + 10. The limit also carries the name
// of the newest input, so that a message can tell what the band is older than.
TEST_F(PartDone, ABandOlderThanItsSceneIsNotDone) {
  host().times["/job/chess.pov"] = kInputs + 20;
  const PartDoneness doneness = partDoneness(host(), 2, steps(2));
  EXPECT_EQ(doneness.notDone, NotDone::earlier);
  EXPECT_EQ(doneness.limit.newest, "chess.pov");
}

TEST_F(PartDone, ABandBandrunRenderedIsDoneOnlyWithTodaysFingerprint) {
  const Fingerprint today = fingerprintOf(host(), steps(2));
  recordRender(2, "rendered", today);
  EXPECT_EQ(notDone(2), NotDone::none);
  // The fingerprint still matches, so the recorded state alone has to turn the part down, even
  // with a complete and current band in place.
  recordRender(2, "failed", today);
  EXPECT_EQ(notDone(2), NotDone::renderUnended);

  // Each copy differs from today's in a single field, which shows that the line, the scene and the
  // renderer are each compared and that one difference suffices.
  Fingerprint otherLine = today;
  Fingerprint otherScene = today;
  Fingerprint otherRenderer = today;
  otherLine.line += " +a0.3";
  otherScene.scene = "0123456789abcdef";
  otherRenderer.renderer = "/usr/bin/povray 3.8";
  for (const Fingerprint& other : {otherLine, otherScene, otherRenderer}) {
    recordRender(2, "rendered", other);
    EXPECT_EQ(notDone(2), NotDone::otherFingerprint) << other.line << other.scene << other.renderer;
  }
  // An edit of the scene that keeps its time is seen by its content.
  recordRender(2, "rendered", today);
  host().files["/job/chess.pov"] = "camera { location 1 }";
  EXPECT_EQ(notDone(2), NotDone::otherFingerprint);
}

// Parts 1 and 3 keep their bands and only part 2 renders, yet the glue still needs three flags, so
// the kept parts' flags have to be written without a render.
TEST_F(PartDone, ResumeRendersOnlyThePartsNotDoneAndRewritesTheKeptFlags) {
  host().files.erase("/job/part2.tga");
  EXPECT_EQ(runLocal(memory.machine, {.resume = true}), std::nullopt);
  EXPECT_EQ(renderedParts(), std::vector<int>{2});
  // Looks for the two ends of the message separately, because what stands between them is not this
  // test's concern.
  EXPECT_NE(memory.console.output.find("bandrun: part 1: done "), std::string::npos);
  EXPECT_NE(memory.console.output.find(", kept\n"), std::string::npos);
  // Every flag was there, current, for the glue (which removed them after bandcat).
  EXPECT_EQ(testing::jobFiles(host().removed),
            (Words{"/job/TGA1DONE.FLG", "/job/TGA2DONE.FLG", "/job/TGA3DONE.FLG"}));
  EXPECT_EQ(memory.programs.started.back()[0], "bandcat");
}

// The single program started is bandcat, so no render ran before it.
TEST_F(PartDone, ResumeWithEveryPartDoneOnlyGlues) {
  EXPECT_EQ(runLocal(memory.machine, {.resume = true}), std::nullopt);
  EXPECT_EQ(memory.programs.started.size(), 1u);
  EXPECT_EQ(memory.programs.started[0][0], "bandcat");
}

// Every band is already done here, so three renders show that a plain run does not look at
// doneness.
TEST_F(PartDone, WithoutResumeEveryPartRenders) {
  // The check sits inside the render's action because the stop text exists only during the
  // renders; after the run it could no longer be seen.
  memory.programs.actions["bandrender"] = [this](const Words&) {
    EXPECT_NE(memory.programs.stopText.find("bandrun local --resume finishes the job"),
              std::string::npos);
    return ProgramEnd{};
  };
  EXPECT_EQ(runLocal(memory.machine, {}), std::nullopt);
  EXPECT_EQ(renderedParts(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(memory.programs.stopText, "");  // said only while parts render
}

// No flag is put in place first: the bands alone decide, and they reach bandcat in part order.
TEST_F(PartDone, GlueFromBandsGluesWhenEveryPartIsDone) {
  EXPECT_EQ(runGlueFromBands(memory.machine), std::nullopt);
  EXPECT_EQ(memory.programs.started,
            (std::vector<Words>{{"bandcat", "chess", "part1.tga", "part2.tga", "part3.tga"}}));
}

TEST_F(PartDone, GlueFromBandsNamesEveryPartThatIsNotDone) {
  host().files.erase("/job/part1.tga");
  // The rows are right for part 3, so its age is the only reason to turn it down.
  putBand(3, bandImage(64, 32, 16), kInputs - 1);
  // Both parts are faulted in different ways, to show that the check goes on after the first one
  // and gives each its own reason. Part 2 is done and goes unnamed.
  const Outcome refused = runGlueFromBands(memory.machine);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, kExitFailed);
  EXPECT_EQ(refused->message,
            "bandrun: part 1 is not done: no band image\n"
            "bandrun: part 3 is not done: its band image is older than chess.pov, an earlier "
            "run's\n"
            "bandrun: not glued: render the parts that are not done (bandrun local --resume)\n");
  EXPECT_TRUE(memory.programs.started.empty());
}

// The retries come on top of the first try: 2 allows three tries in all, with at most two pauses
// between them. Tries beyond the listed ends succeed.
struct RetryCase {
  const char* name;
  std::vector<ProgramEnd> tries;  // how part 2's renders end, in turn
  int retries;
  std::vector<int> pauses;  // ms
  bool glued;
};

class Retries : public PartDone, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(Retries, TryAFailedRenderAgainAfterGrowingPauses) {
  const RetryCase& retry = GetParam();
  std::size_t tries = 0;
  // A render takes no time here: the time between two of part 2's tries is the pause before the
  // second, on the monotonic clock.
  std::vector<int> gaps;
  std::int64_t lastTry = 0;
  memory.programs.actions["bandrender"] = [&](const Words& arguments) {
    // Only part 2 ends at row 32, so the other parts succeed at once and leave the counters alone.
    if (arguments.back() != "-e32") return ProgramEnd{};
    // The first try has no pause before it, so n tries give n - 1 gaps.
    if (tries > 0) gaps.push_back(static_cast<int>(host().now - lastTry));
    lastTry = host().now;
    return tries < retry.tries.size() ? retry.tries[tries++] : ProgramEnd{};
  };
  // Both commands must retry alike, so the same case runs through each in turn, with the counters
  // started afresh.
  for (const bool local : {true, false}) {
    tries = 0;
    gaps.clear();
    host().pauses.clear();
    // A failed local run leaves its flag behind; without this, the check below could see that one
    // instead of the flag of the run by part.
    host().files.erase("/job/TGA2DONE.FLG");
    const Outcome outcome = local ? runLocal(memory.machine, {.retries = retry.retries})
                                  : runPart(memory.machine, 2, true, retry.retries);
    // For the run by part, glued only means success: part 2 is not the last part and does not
    // glue.
    EXPECT_EQ(!outcome, retry.glued) << (local ? "local" : "part");
    EXPECT_EQ(gaps, retry.pauses) << (local ? "local" : "part");
    // The pause is waited out a redraw at a time, so the display goes on meanwhile.
    for (const int pause : host().pauses) EXPECT_LE(pause, kRedrawIntervalMilliseconds);
    // The FAILED flag only after the last try.
    EXPECT_EQ(host().files.contains("/job/TGA2DONE.FLG") &&
                  host().files.at("/job/TGA2DONE.FLG").starts_with("FAILED"),
              !retry.glued);
  }
}

const ProgramEnd kFailed = exitedWith(1);
const ProgramEnd kKilled{EndKind::signalled, 9, ""};

// The pause doubles from 5000 ms: three retries wait 5000, 10000 and 20000, and the fourth failure
// is final. Death by a signal is retried like a failing status, but kExitUsage ends the part at
// once, though two retries were allowed.
INSTANTIATE_TEST_SUITE_P(
    Ends, Retries,
    ::testing::Values(
        RetryCase{"FailedOnceThenRendered", {kFailed}, 2, {5000}, true},
        RetryCase{"KilledTwiceThenRendered", {kKilled, kKilled}, 2, {5000, 10000}, true},
        RetryCase{"FailingEveryTry", {kFailed, kFailed, kFailed, kFailed}, 3,
                  {5000, 10000, 20000}, false},
        RetryCase{"NoRetries", {kFailed}, 0, {}, false},
        RetryCase{"BadArgumentsAreNotRetried", {exitedWith(kExitUsage)}, 2, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartDone, OtherPartsEndAndStartWhileAFailedOneWaitsForItsNextTry) {
  bool partTwoFailed = false;
  memory.programs.actions["bandrender"] = [&](const Words& arguments) {
    // The flag makes only part 2's first render fail; its second one succeeds.
    if (arguments.back() != "-e32" || partTwoFailed) return ProgramEnd{};
    partTwoFailed = true;
    return exitedWith(1);
  };
  // One part at a time: part 3 renders during part 2's pause of 5 s, not after it.
  ASSERT_EQ(runLocal(memory.machine, {.jobs = 1, .retries = 1}), std::nullopt);
  // With one job allowed, part 3 can come before part 2's second try only if a waiting part gives
  // up its place.
  EXPECT_EQ(renderedParts(), (std::vector<int>{1, 2, 3, 2}));
}

TEST_F(PartDone, EachFailedTryIsTold) {
  int tries = 0;
  memory.programs.actions["bandrender"] = [&tries](const Words&) {
    // The first try ends with 1 and the later ones with 0. The message says "of 3" because two
    // retries follow the first try.
    return exitedWith(tries++ == 0 ? 1 : 0);
  };
  EXPECT_EQ(runPart(memory.machine, 1, true, 2), std::nullopt);
  EXPECT_NE(memory.console.output.find("bandrun: part 1: try 1 of 3 failed: bandrender povray "
                                       "ended with status 1; trying again in 5 s\n"),
            std::string::npos)
      << memory.console.output;
}

}  // namespace
}  // namespace bandrun
