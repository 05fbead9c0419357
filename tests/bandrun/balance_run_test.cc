/*
 * Tests how runBalance shares out the rows of a three-part job by rendering a reduced picture and
 * measuring the processor time. The fixture puts the job into a machine held in memory and
 * replaces bandrender by a function with known costs per row. The cases then compare the batch
 * files before and after, and look at which programs were started and which files were replaced or
 * removed. No result means success; an Outcome carries the status and message of a refusal or
 * failure, after which no batch file may have changed.
 */
#include "bandrun/balance_run.h"

#include <gtest/gtest.h>

#include "bandrun/band_plan_rewrite.h"
#include "bandrun/job_state.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

using testing::exitedWith;
using Words = std::vector<std::string>;

// The reduced row range that an estimate's render line asks for.
Rows rowsOf(const Words& arguments) {
  // bandRows reads a text, so the words are joined again with blanks. Its result is used
  // unchecked: the arguments must hold a row range.
  std::string line;
  for (const std::string& word : arguments) line += word + " ";
  return *bandRows(line);
}

class BalanceRun : public ::testing::Test {
 protected:
  // Cases may replace this action before they call runBalance, as those for a failed render and a
  // late lock do.
  void SetUp() override {
    testing::putJob(memory.host, 3);
    // Each row of the reduced picture costs 10 ms but those of its lower half, 30 ms; every
    // render pays 5 ms besides.
    memory.programs.actions["bandrender"] = [this](const Words& arguments) {
      for (const std::string& word : arguments) {
        // The band has to exist after the render so that its removal can be tested; its name is
        // taken as relative to /job/.
        if (word.starts_with("-o")) memory.host.files["/job/" + word.substr(2)] = "band";
      }
      int height = 0;
      for (const std::string& word : arguments) {
        if (word.starts_with("-h")) height = std::stoi(word.substr(2));
      }
      const Rows rows = rowsOf(arguments);
      ProgramEnd end = exitedWith(0);
      // The fixed share keeps the time from being simply proportional to the rows.
      end.cpuMilliseconds = 5;
      for (int row = rows.first; row < rows.end; ++row) {
        // With a height of 12, rows 0 to 5 cost 10 ms each and rows 6 to 11 cost 30 ms; with an
        // odd height, the middle row is a cheap one.
        end.cpuMilliseconds += 2 * row < height ? 10 : 30;
      }
      return end;
    };
  }
  std::string file(int part) {
    return memory.host.files.at("/job/part" + std::to_string(part) + ".bat");
  }

  testing::MemoryMachine memory;
};

TEST_F(BalanceRun, MovesTheRowsTowardsTheCheapTopAndLeavesTheRestOfEachFile) {
  const std::string before = file(2);
  ASSERT_EQ(runBalance(memory.machine, {}), std::nullopt) << memory.console.failures;
  const std::optional<Rows> first = bandRows(file(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first, 0);
  // Counted over all 48 rows, the upper 24 would cost 240 ms and the lower 24 cost 720 ms. A third
  // of the 960 ms is reached a little after row 26, far beyond the equal share of 16.
  EXPECT_GT(first->end, 16);  // more than the equal share of the cheap rows
  EXPECT_EQ(bandRows(file(3))->end, 48);
  // Putting the new rows into the old text must give the new file exactly, so nothing but the rows
  // was changed.
  EXPECT_EQ(withBandRows(before, *bandRows(file(2))), file(2));
  // Every render of the estimate wrote its messages to the log, and its band went.
  EXPECT_EQ(memory.programs.setups.size(), memory.programs.started.size());
  for (const Words& started : memory.programs.started) {
    EXPECT_EQ(started[1], "povray");
    // This switch holds POV-Ray to one work thread.
    EXPECT_NE(std::find(started.begin(), started.end(), "+WT1"), started.end());
  }
  EXPECT_EQ(memory.host.removed.size(), memory.programs.started.size());
  for (const auto& [path, bytes] : memory.host.files) {
    EXPECT_EQ(path.find("bandrun-estimate"), std::string::npos) << path;
  }
}

// The costs are the same in both runs, so the second arrives at the rows the first has written.
// The list is cleared in between because the first run does replace files.
TEST_F(BalanceRun, WritesNoFileWhoseRowsStay) {
  ASSERT_EQ(runBalance(memory.machine, {}), std::nullopt);
  memory.host.replaced.clear();
  ASSERT_EQ(runBalance(memory.machine, {}), std::nullopt);
  EXPECT_TRUE(memory.host.replaced.empty());
  EXPECT_NE(memory.console.output.find("no batch file changed"), std::string::npos);
}

TEST_F(BalanceRun, AFailedRenderOfTheEstimateChangesNoFile) {
  memory.programs.actions["bandrender"] = [](const Words&) { return exitedWith(1); };
  const Outcome failed = runBalance(memory.machine, {});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message,
            "bandrun: the estimate's render failed: bandrender povray ended with status 1 (its "
            "messages: balance.log); no batch file changed\n");
  EXPECT_TRUE(memory.host.replaced.empty());
  EXPECT_EQ(memory.programs.running.size(), 0u);  // every render waited for
}

TEST_F(BalanceRun, IsRefusedWhileAPartIsBeingRendered) {
  constexpr long long kRenderingRun = 4242;
  // The lock names a process that the host counts as alive, which together stand for a render
  // still going on.
  memory.host.alive.insert(kRenderingRun);
  memory.host.files["/job/" + partLockPath(2)] =
      "computer=here\nprocess=" + std::to_string(kRenderingRun) + "\nsince=0\n";
  const std::string before = file(1);
  const Outcome failed = runBalance(memory.machine, {});
  ASSERT_TRUE(failed);
  // The message is checked in two pieces, which leaves open what stands between the process and
  // the lock's path.
  EXPECT_EQ(
      failed->message.find("bandrun: part 2 is being rendered (computer here, process 4242, "), 0u)
      << failed->message;
  EXPECT_NE(failed->message.find("its lock: .bandrun/part2.lock): its rows cannot move under it; "
                                 "no batch file changed\n"),
            std::string::npos);
  EXPECT_TRUE(memory.programs.started.empty());
  EXPECT_EQ(file(1), before);
}

TEST_F(BalanceRun, IsRefusedWhenAPartStartsDuringTheEstimate) {
  memory.programs.actions["bandrender"] = [this](const Words&) {
    // The lock appears only while the estimate renders, so the check at the start finds nothing.
    // The refusal shows that the locks are looked at again before any file is replaced.
    memory.host.files["/job/" + partLockPath(3)] =
        "computer=here\nprocess=" + std::to_string(memory.host.process) + "\nsince=0\n";
    return exitedWith(0);
  };
  const Outcome failed = runBalance(memory.machine, {});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message.find("bandrun: part 3 is being rendered"), 0u) << failed->message;
  EXPECT_TRUE(memory.host.replaced.empty());
}

TEST_F(BalanceRun, RefusesWeightsThatAreNotOnePerPart) {
  // Two weights for three parts are a usage error, found before any render is started.
  const Outcome failed = runBalance(memory.machine, {2, 1});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, kExitUsage);
  EXPECT_TRUE(memory.programs.started.empty());
}

}  // namespace
}  // namespace bandrun
