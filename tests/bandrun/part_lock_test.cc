// One run per part: the lock taken before the render, the refusal naming its holder, the
// takeover of a lock whose holder is plainly gone, and `local` going on with its other parts.
#include "bandrun/part_lock.h"

#include <gtest/gtest.h>

#include "bandrun/job_state.h"
#include "bandrun/local_run.h"
#include "bandrun/part_run.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

using Words = std::vector<std::string>;

constexpr long long kOtherProcess = 4242;

class PartLocks : public ::testing::Test {
 protected:
  PartLocks() { testing::putJob(host(), 3); }
  testing::MemoryHost& host() { return memory.host; }
  // A lock of part N as another run left it, `age` ms before now; one of an older bandrun
  // without the holder's start identity when `identity` is empty.
  void heldBy(int part, const std::string& computer, std::int64_t age,
              const std::string& identity = "") {
    const std::string path = "/job/" + partLockPath(part);
    host().files[path] = "computer=" + computer + "\nprocess=" + std::to_string(kOtherProcess) +
                         "\nsince=" + std::to_string(host().wall - age) + "\n" +
                         (identity.empty() ? "" : "identity=" + identity + "\n");
    host().times[path] = host().wall - age;
  }
  std::size_t renders() const {
    return static_cast<std::size_t>(
        std::count_if(memory.programs.started.begin(), memory.programs.started.end(),
                      [](const Words& arguments) { return arguments[0] == "bandrender"; }));
  }

  testing::MemoryMachine memory;
};

TEST_F(PartLocks, APartTakesItsLockRemovesItsEarlierFlagThenRendersAndLetsGo) {
  host().files["/job/tga1done.flg"] = "Done. \r\n";  // an earlier run's, written by DOS
  bool lockedWithoutFlag = false;
  memory.programs.actions["bandrender"] = [this, &lockedWithoutFlag](const Words&) {
    const std::optional<LockHolder> holder = partLockHolder(host(), 1);
    lockedWithoutFlag = holder && holder->computer == "here" && holder->process == 100 &&
                        holder->identity == "boot/100" &&
                        !host().files.contains("/job/tga1done.flg");
    return ProgramEnd{};
  };
  EXPECT_EQ(runPart(memory.machine, 1, true), std::nullopt);
  EXPECT_TRUE(lockedWithoutFlag);
  EXPECT_FALSE(host().files.contains("/job/" + partLockPath(1)));
  EXPECT_TRUE(host().files.contains("/job/TGA1DONE.FLG"));
}

struct HolderCase {
  const char* name;
  const char* computer;
  bool alive;
  std::int64_t age;  // ms since the lock was last touched
  bool takenOver;
  const char* identity = "";  // the holder's start identity in the lock; "": none (older run)
};

class LockHolders : public PartLocks, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(LockHolders, ARunThatIsThereIsRefusedAGoneOnesLockIsTakenOver) {
  const HolderCase& holder = GetParam();
  heldBy(2, holder.computer, holder.age, holder.identity);
  if (holder.alive) host().alive.insert(kOtherProcess);
  host().identities[kOtherProcess] = "boot/4242";
  const Outcome outcome = runPart(memory.machine, 2, true);
  if (holder.takenOver) {
    EXPECT_EQ(outcome, std::nullopt);
    EXPECT_EQ(renders(), 1u);
    EXPECT_FALSE(host().files.contains("/job/" + partLockPath(2)));
    return;
  }
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->status, kExitFailed);
  EXPECT_EQ(outcome->message.find("bandrun: part 2 is being rendered by another run (computer " +
                                  std::string(holder.computer) + ", process 4242, since "),
            0u)
      << outcome->message;
  EXPECT_NE(outcome->message.find("its lock: .bandrun/part2.lock): not started twice\n"),
            std::string::npos);
  EXPECT_EQ(renders(), 0u);
  EXPECT_TRUE(host().files.contains("/job/" + partLockPath(2)));
}

constexpr std::int64_t kMinute = 60 * 1000;

INSTANTIATE_TEST_SUITE_P(
    Holders, LockHolders,
    ::testing::Values(HolderCase{"HereAndRunning", "here", true, 100 * kMinute, false},
                      HolderCase{"HereAndGone", "here", false, 0, true},
                      HolderCase{"HereRunningSinceItsStart", "here", true, 0, false, "boot/4242"},
                      // Its id is another process's now, started later or after a reboot.
                      HolderCase{"HereItsIdReused", "here", true, 0, true, "boot/4100"},
                      HolderCase{"HereItsIdReusedAfterReboot", "here", true, 0, true, "boot2/4242"},
                      HolderCase{"ElsewhereRecently", "node3", false, 14 * kMinute, false},
                      HolderCase{"ElsewhereLongAgo", "node3", false, 16 * kMinute, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartLocks, AForeignLockWhoseRenderStillReportsProgressIsNotTakenOver) {
  heldBy(2, "node3", 60 * kMinute);
  host().files["/job/" + partProgressPath(2)] = "state=rendering\n";
  host().times["/job/" + partProgressPath(2)] = host().wall - kMinute;
  const Outcome outcome = runPart(memory.machine, 2, true);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(renders(), 0u);
}

TEST_F(PartLocks, LocalRendersItsOtherPartsThenEndsWithoutGluingNamingTheHeldOne) {
  heldBy(2, "here", 0);
  host().alive.insert(kOtherProcess);
  const Outcome outcome = runLocal(memory.machine, {});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->status, kExitFailed);
  EXPECT_EQ(outcome->message.find("bandrun: part 2 is being rendered by another run"), 0u)
      << outcome->message;
  EXPECT_EQ(renders(), 2u);
  EXPECT_EQ(memory.programs.started.size(), 2u);  // no bandcat
  EXPECT_TRUE(host().files.contains("/job/TGA1DONE.FLG"));
  EXPECT_TRUE(host().files.contains("/job/TGA3DONE.FLG"));
  EXPECT_TRUE(host().files.contains("/job/" + partLockPath(2)));  // the other run's, kept
  EXPECT_FALSE(host().files.contains("/job/" + partLockPath(1)));
}

}  // namespace
}  // namespace bandrun
