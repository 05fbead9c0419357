/*
 * Checks a part's log from both sides: the text functions that write a header, count tries and
 * pick the last lines, and then whole runs of runPart that use them. A run appends a header for
 * each try, the render's output follows it, and a failure message quotes the end of the log. The
 * header lines are also what the try number is counted from, so their form and their place at the
 * start of a line matter.
 */
#include "bandrun/part_log.h"

#include <gtest/gtest.h>

#include "bandrun/part_run.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

// The time is in milliseconds, and the half second is dropped rather than rounded up to 19:30:02.
TEST(PartLog, TheHeaderTellsPartTryComputerAndTimeInUtc) {
  // 2026-12-25 19:30:01.5 UTC
  EXPECT_EQ(logHeader(2, 3, "node7", 1'798'227'001'500),
            "=== bandrun: part 2, try 3, on node7, 2026-12-25 19:30:01 UTC ===\n");
  EXPECT_EQ(utcTimeText(0), "1970-01-01 00:00:00 UTC");
}

TEST(PartLog, CountsTheTriesByTheirHeaderLines) {
  // The indented line holds the header's opening words but does not start with them, so it must
  // not count as a try: two, not three.
  const std::string twoTries = logHeader(1, 1, "a", 0) + "Persistence of Vision\n" +
                               "  === bandrun: part 1 quoted, not a header\n" +
                               logHeader(1, 2, "b", 0) + "Parse Error\n";
  EXPECT_EQ(triesInLog(""), 0);
  EXPECT_EQ(triesInLog(twoTries), 2);
}

struct TailCase {
  const char* name;
  std::string log;
  int count;
  Words expected;
};

class LogTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(LogTail, ShowsTheLastLinesAsATerminalWould) {
  EXPECT_EQ(lastLines(GetParam().log, GetParam().count), GetParam().expected);
}

// Blank lines do not use up the count, so asking for 2 still reaches "a". Text before a carriage
// return is dropped as overwritten, except that a return right before the line end does not empty
// the line. Escape and bell become "?", so that a log cannot steer the terminal it is shown on.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogTail,
    ::testing::Values(
        TailCase{"Empty", "", 5, {}},
        TailCase{"FewerThanAsked", "one\ntwo\n", 5, {"one", "two"}},
        TailCase{"TheLastOnes", "1\n2\n3\n4\n", 2, {"3", "4"}},
        TailCase{"NoLineEndAtTheEnd", "1\n2", 5, {"1", "2"}},
        TailCase{"BlankLinesLeftOut", "a\n\n   \nb\n\n", 2, {"a", "b"}},
        TailCase{"ProgressRecordsAfterTheirLastReturn", "Rendered 1 of 9\rRendered 9 of 9\n", 5,
                 {"Rendered 9 of 9"}},
        TailCase{"ControlCharactersShown", "red \x1b[31mtext\x07\n", 5, {"red ?[31mtext?"}},
        TailCase{"CrLfLines", "Parse Error\r\n", 5, {"Parse Error"}}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return info.param.name; });

class PartLogRuns : public ::testing::Test {
 protected:
  PartLogRuns() { testing::putJob(memory.host, 3); }
  // The render writes `output` into its log, as the real child's streams would.
  void renderPrints(const std::string& output, int status) {
    // Takes output and status by value, because the action runs after this call has returned. It
    // appends, since the header is already in the log by then, and always to part 2's log.
    memory.programs.actions["bandrender"] = [this, output, status](const Words&) {
      memory.host.files["/job/part2.log"] += output;
      return exitedWith(status);
    };
  }
  testing::MemoryMachine memory;
};

TEST_F(PartLogRuns, TheRenderWritesIntoItsLogWithItsProgressFileNamed) {
  EXPECT_EQ(runPart(memory.machine, 2, true), std::nullopt);
  ASSERT_EQ(memory.programs.setups.size(), 1u);
  EXPECT_EQ(memory.programs.setups[0].outputFile, "part2.log");
  using Variable = std::pair<std::string, std::string>;
  EXPECT_EQ(memory.programs.setups[0].environment,
            (std::vector<Variable>{{"BANDRENDER_PROGRESS", ".bandrun/part2.progress"}}));
  EXPECT_TRUE(memory.host.directories.contains("/job/.bandrun"));
  // The memory host's clock gives 1,000,000 seconds after the epoch. The scripted render prints
  // nothing, so the header is all there is.
  EXPECT_EQ(memory.host.files.at("/job/part2.log"),
            "=== bandrun: part 2, try 1, on here, 1970-01-12 13:46:40 UTC ===\n");
}

TEST_F(PartLogRuns, EachRunAppendsBehindItsOwnHeaderAndAFailureShowsItsLastLines) {
  // Six lines are printed and the message shows five, so the first is missing there. The last has
  // no line end, as when a renderer stops in the middle of its output.
  renderPrints("Persistence of Vision(tm) Ray Tracer\nline 1\nline 2\nline 3\nline 4\n"
               "Parse Error: No matching } in 'sphere'", 1);
  const Outcome failed = runPart(memory.machine, 2, true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: part 2: the render failed: bandrender povray ended with status 1; its log: "
            "part2.log, ending:\n"
            "    line 1\n    line 2\n    line 3\n    line 4\n"
            "    Parse Error: No matching } in 'sphere'\n");
  memory.host.computer = "node7";
  renderPrints("rendered\n", 0);
  EXPECT_EQ(runPart(memory.machine, 2, true), std::nullopt);
  const std::string& log = memory.host.files.at("/job/part2.log");
  // A line end has to be added before the second header; glued to the cut-off line, it would not
  // start a line and the try would not be counted.
  EXPECT_NE(log.find("Parse Error: No matching } in 'sphere'\n"
                     "=== bandrun: part 2, try 2, on node7, "),
            std::string::npos)
      << log;  // the cut-off last line ended before the next try's header
  EXPECT_TRUE(log.ends_with(" UTC ===\nrendered\n")) << log;
}

// Both tries belong to one call of runPart, so the header is written for each render and not once
// per run.
TEST_F(PartLogRuns, EachRetryOfARenderHasItsOwnHeaderInTheLog) {
  int tries = 0;
  memory.programs.actions["bandrender"] = [this, &tries](const Words&) {
    memory.host.files["/job/part2.log"] += "try output\n";
    return exitedWith(++tries == 1 ? 1 : 0);
  };
  EXPECT_EQ(runPart(memory.machine, 2, true, 1), std::nullopt);
  const std::string& log = memory.host.files.at("/job/part2.log");
  EXPECT_EQ(triesInLog(log), 2) << log;
  EXPECT_NE(log.find("try output\n=== bandrun: part 2, try 2, on here, "), std::string::npos)
      << log;
}

// The log is opened before the renderer starts, so its failure is told as a renderer that could
// not start. The flag still appears, as after other failed renders.
TEST_F(PartLogRuns, ALogThatCannotBeWrittenFailsThePartBeforeItsRender) {
  memory.host.unwritable.insert("/job/part1.log");
  const Outcome failed = runPart(memory.machine, 1, true);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: part 1: the render failed: bandrender povray could not start: its log "
            "part1.log cannot be written: Read-only file system; its log: part1.log\n");
  EXPECT_TRUE(memory.programs.started.empty());
  EXPECT_TRUE(memory.host.files.contains("/job/TGA1DONE.FLG"));
}

// The scripted render writes no progress, so a file found afterwards could only be the old one,
// whose 100 of 100 would pass for this render's.
TEST_F(PartLogRuns, AnEarlierRendersProgressFileIsRemovedBeforeTheRender) {
  memory.host.files["/job/.bandrun/part2.progress"] = "done=100\ntotal=100\n";
  EXPECT_EQ(runPart(memory.machine, 2, true), std::nullopt);
  EXPECT_FALSE(memory.host.files.contains("/job/.bandrun/part2.progress"));
}

}  // namespace
}  // namespace bandrun
