// bandrun preview over the memory machine: which bands go to bandcat, its name, its status.
#include "bandrun/preview_run.h"

#include <gtest/gtest.h>

#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

constexpr std::int64_t kInputs = 600'000'000;
// Later than kInputs, so a band or flag with this time belongs to the current job.
constexpr std::int64_t kRender = 700'000'000;

class Preview : public ::testing::Test {
 protected:
  Preview() {
    testing::putJob(memory.host, 3);
    for (int part = 1; part <= 3; ++part) {
      memory.host.times["/job/part" + std::to_string(part) + ".bat"] = kInputs;
    }
    // By default bandcat ends with 2, its status for a picture with black rows; tests of a whole
    // picture or a failure replace this.
    memory.programs.actions["bandcat"] = [](const Words&) { return exitedWith(2); };
  }
  // Writes the complete rows of the part, so only the time can make the band unfit.
  void band(int part, std::int64_t time = kRender) {
    const std::string path = "/job/part" + std::to_string(part) + ".tga";
    memory.host.files[path] = testing::bandImage(64, 16 * (part - 1), 16);
    memory.host.times[path] = time;
  }
  Outcome preview(const std::optional<std::string>& name = std::nullopt) {
    return runPreview(memory.machine, name);
  }
  testing::MemoryMachine memory;
};

// Part 2's band is complete but older than its inputs, so only 1 and 3 are glued. Status 2 is
// passed on with an empty message, because the preview was made and the console has already told
// what is missing.
TEST_F(Preview, GluesTheCurrentBandsAndEndsWithBandcatsStatusForTheBlackRows) {
  band(1);
  band(2, kInputs - 1);  // an earlier run's
  band(3);
  memory.host.files["/job/TGA1DONE.FLG"] = "Done. \r\n";
  memory.host.times["/job/TGA1DONE.FLG"] = kRender;
  const Outcome ended = preview();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 2);
  EXPECT_EQ(ended->message, "");
  EXPECT_EQ(memory.programs.started,
            (std::vector<Words>{{"bandcat", "chess-preview.TGA", "part1.tga", "part3.tga"}}));
  EXPECT_EQ(memory.console.output, "bandrun: the preview chess-preview.TGA holds parts 1, 3 of 3; "
                                   "the rows of the others are black\n");
  EXPECT_TRUE(memory.host.files.contains("/job/TGA1DONE.FLG"));  // the flags are left
}

TEST_F(Preview, AFailedPartsBandIsLeftOutAndAWholeJobEndsWithZero) {
  for (int part = 1; part <= 3; ++part) band(part);
  memory.programs.actions["bandcat"] = [](const Words&) { return exitedWith(0); };
  EXPECT_EQ(preview("look.tga"), std::nullopt);
  EXPECT_EQ(memory.programs.started.back(),
            (Words{"bandcat", "look.tga", "part1.tga", "part2.tga", "part3.tga"}));
  EXPECT_EQ(memory.console.output, "bandrun: the preview look.tga holds parts 1, 2, 3 of 3\n");
  // Part 2's band is still complete and current; the FAILED flag alone keeps it out of the second
  // preview.
  memory.host.files["/job/TGA2DONE.FLG"] = "FAILED bandrender povray ended with status 1\r\n";
  memory.host.times["/job/TGA2DONE.FLG"] = kRender;
  EXPECT_EQ(preview("look.tga"), std::nullopt);
  EXPECT_EQ(memory.programs.started.back(),
            (Words{"bandcat", "look.tga", "part1.tga", "part3.tga"}));
}

TEST_F(Preview, RefusesTheJobsOwnPictureAndAJobWithoutABand) {
  band(1);
  // The job's picture is chess, so the name is compared without regard to case. Part 1 has a
  // usable band, which leaves the name as the only reason to refuse.
  const Outcome own = preview("CHESS");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->message,
            "bandrun: the preview may not be named CHESS: that is the job's own picture\n");
  memory.host.files.erase("/job/part1.tga");
  const Outcome none = preview();
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, kExitFailed);
  EXPECT_EQ(none->message, "bandrun: no part's band is complete and current yet: no preview\n");
  // Covers both calls: each was refused before bandcat could write anything.
  EXPECT_TRUE(memory.programs.started.empty());
}

// Unlike status 2, status 1 means that no picture came out, so here the outcome carries a message.
TEST_F(Preview, ABandcatFailureIsItsStatusWithTheMessage) {
  band(1);
  memory.programs.actions["bandcat"] = [](const Words&) { return exitedWith(1); };
  const Outcome failed = preview();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 1);
  EXPECT_EQ(failed->message, "bandrun: bandcat ended with status 1: no preview\n");
}

}  // namespace
}  // namespace bandrun
