/*
 * Checks the text, the exit status and the JSON made from hand-built JobStatus values, with no
 * job, files or machine behind them. everyState supplies one rich status to three of the four
 * tests, so a change to it must be carried into the expected text, JSON and exit status together.
 * The text is compared whole, while the JSON is searched for fragments, so a part no fragment
 * names can change unnoticed.
 */
#include "bandrun/job_status.h"

#include <gtest/gtest.h>

namespace bandrun {
namespace {

// 2026-12-25 19:30:00 UTC
constexpr std::int64_t kTime = 1'798'227'000'000;

// Eight parts in seven states: failed comes twice, as part 3 with byBandrun set and a log, and as
// part 7 with neither, because the two are worded differently.
JobStatus everyState() {
  JobStatus status;
  // Members left out keep their defaults, and the tests rely on that: part 2 has no end, which the
  // JSON must give as null.
  status.parts = {
      {.part = 1, .state = PartState::rendered, .byBandrun = true, .start = kTime,
       .end = kTime + 34'000, .log = "part1.log"},
      {.part = 2, .state = PartState::rendering, .byBandrun = true, .computer = "node7",
       .process = 4242, .percent = 40, .start = kTime, .log = "part2.log",
       .slurm = SlurmTask{"41", 2, "RUNNING"}},
      {.part = 3, .state = PartState::failed, .byBandrun = true, .end = kTime,
       .detail = "bandrender povray ended with status 1", .log = "part3.log"},
      {.part = 4, .state = PartState::stale, .detail = "older than chess.pov"},
      {.part = 5, .state = PartState::lost, .byBandrun = true, .computer = "node2",
       .process = 77, .percent = 12, .detail = "not rewritten since 2026-12-25 19:30:00 UTC"},
      {.part = 6, .state = PartState::notStarted},
      {.part = 7, .state = PartState::failed, .end = kTime, .detail = "Parse Error \"x\""},
      {.part = 8, .state = PartState::stopped, .byBandrun = true, .computer = "node3",
       .process = 88, .percent = 61, .start = kTime, .end = kTime + 95'000,
       .log = "part8.log"},
  };
  // The two lists are set by hand, not worked out from the parts: first those still waited for,
  // then those that failed. They must agree with the states above, so 3 and 7 stand in the second
  // list.
  status.glue = {GlueState::failed, {2, 4, 5, 6, 8}, {3, 7}, std::nullopt};
  // The empty detail must come out as null in the JSON, not as an empty string.
  status.picture = {"chess.TGA", false, false, std::nullopt, ""};
  return status;
}

TEST(JobStatus, OneLinePerPartThenTheGlueAndThePicture) {
  // Times are in milliseconds: part 1 ends 34'000 after its start, giving "in 0:34", and part 8
  // ends 95'000 after 19:30:00, giving 19:31:35. A failed glue names just the failed parts, though
  // its waiting list is filled too.
  EXPECT_EQ(statusText(everyState()),
            "part 1   rendered      2026-12-25 19:30:34 UTC, in 0:34\n"
            "part 2   rendering     on node7, process 4242, 40 %, since 2026-12-25 19:30:00 UTC, "
            "Slurm job 41 task 2 RUNNING\n"
            "part 3   failed        bandrender povray ended with status 1; its log: part3.log\n"
            "part 4   stale         an earlier run's, older than chess.pov\n"
            "part 5   lost          on node2, process 77, 12 %, not rewritten since 2026-12-25 "
            "19:30:00 UTC\n"
            "part 6   not started\n"
            "part 7   failed        Parse Error \"x\" (told by its flag: a DOS or Windows part)\n"
            "part 8   stopped       on node3, process 88, 61 %, 2026-12-25 19:31:35 UTC\n"
            "glue     failed: parts 3, 7 failed\n"
            "picture  chess.TGA not yet\n");
}

TEST(JobStatus, TheGlueWaitsOrIsDoneAndThePictureIsCurrentOrNot) {
  JobStatus status;
  status.glue = {GlueState::waiting, {2}, {}, "PENDING"};
  status.picture = {"chess.TGA", true, false, kTime, "older than part2.bat"};
  // A status without parts gives no part lines, and a single number takes "part" where the failed
  // glue above has "parts".
  EXPECT_EQ(statusText(status),
            "glue     waiting for part 2; Slurm: PENDING\n"
            "picture  chess.TGA an earlier run's, older than part2.bat, 2026-12-25 19:30:00 UTC\n");
  status.glue = {GlueState::done, {}, {}, std::nullopt};
  // The detail "older than part2.bat" stays set, so the next check also shows that a current
  // picture's line leaves it out.
  status.picture.current = true;
  EXPECT_EQ(statusText(status),
            "glue     done\npicture  chess.TGA complete and current, 2026-12-25 19:30:00 UTC\n");
}

TEST(JobStatus, ExitsZeroForACurrentPictureThreeForAFailureOneOtherwise) {
  // One status is changed step by step, so each expectation depends on the changes before it.
  JobStatus status;
  status.parts = {{.part = 1, .state = PartState::rendered}};
  status.picture = {"chess.TGA", true, true, kTime, ""};
  EXPECT_EQ(statusExit(status), 0);
  status.picture.current = false;
  EXPECT_EQ(statusExit(status), 1);
  status.parts.push_back({.part = 2, .state = PartState::lost});
  EXPECT_EQ(statusExit(status), 1);  // lost is not yet failed: it may be rendered again
  status.parts.push_back({.part = 3, .state = PartState::stopped});
  EXPECT_EQ(statusExit(status), 1);  // nor is stopped
  // No part has failed yet, so this 3 comes from the glue alone.
  status.glue.state = GlueState::failed;
  EXPECT_EQ(statusExit(status), 3);
  // Back to waiting, so that the next 3 can come only from part 4.
  status.glue.state = GlueState::waiting;
  status.parts.push_back({.part = 4, .state = PartState::failed});
  EXPECT_EQ(statusExit(status), 3);
  EXPECT_EQ(statusExit(everyState()), 3);
}

TEST(JobStatus, TheJsonDocumentHoldsTheSameWithItsTextsEscaped) {
  const std::string json = statusJson(everyState());
  // The fragment fixes the order of the keys as well as their values. "kept" is false because
  // everyState gives the Slurm task just three values.
  EXPECT_NE(json.find("{\"part\": 2, \"state\": \"rendering\", \"bandrun\": true, \"computer\": "
                      "\"node7\", \"process\": 4242, \"percent\": 40, \"start\": 1798227000000, "
                      "\"end\": null, \"detail\": null, \"log\": \"part2.log\", \"slurm\": "
                      "{\"job\": \"41\", \"task\": 2, \"state\": \"RUNNING\", \"kept\": false}}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"part\": 8, \"state\": \"stopped\", \"bandrun\": true, \"computer\": "
                      "\"node3\", \"process\": 88, \"percent\": 61, \"start\": 1798227000000, "
                      "\"end\": 1798227095000, \"detail\": null, \"log\": \"part8.log\", "
                      "\"slurm\": null}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"detail\": \"Parse Error \\\"x\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"glue\": {\"state\": \"failed\", \"waiting_for\": [2, 4, 5, 6, 8], "
                      "\"failed_parts\": [3, 7], \"slurm\": null}"),
            std::string::npos)
      << json;
  // The document carries the same exit status that statusExit gives for everyState.
  EXPECT_NE(json.find("\"picture\": {\"name\": \"chess.TGA\", \"exists\": false, \"current\": "
                      "false, \"time\": null, \"detail\": null}, \"exit\": 3}\n"),
            std::string::npos)
      << json;
  JobStatus control;
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x01b
  // would be the single character 0x1B.
  control.picture.name = std::string("a\x01" "b\\");
  EXPECT_NE(statusJson(control).find("\"a\\u0001b\\\\\""), std::string::npos);
}

}  // namespace
}  // namespace bandrun
