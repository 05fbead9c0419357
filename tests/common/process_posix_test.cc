/*
 * Starts real child processes and checks what arguments they receive, how their ends are reported,
 * and how they are waited for and stopped. The simpler tests go through run, which starts a child
 * and waits for it; the others keep the ids themselves, since a child can be reaped only once. The
 * last two tests put a forked process between the test and a sleeping child, so that the death of
 * a parent can be watched from outside.
 */
#include "common/process.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace bandfarm {
namespace {

using Arguments = std::vector<std::string>;

// Blocks until the child ends. The list must not be empty, because a failed start reads its first
// entry for the message. EXPECT is used since gtest's ASSERT macros cannot stand in a function
// that returns a value.
ProcessEnd run(const Arguments& arguments) {
  const ProcessStart start = startProcess(arguments);
  EXPECT_TRUE(start.started()) << arguments.front();
  return waitForProcess(start.id);
}

// A child's processor time, and that of the children it waited for: bandrun balance's estimate
// times bandrender and the renderer it runs so.
TEST(StartProcess, ReportsTheProcessorTimeOfTheChildAndItsChildren) {
  const std::string busy = "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done";
  // Sleeping takes 200 ms by the clock but hardly any processor time, so a report of elapsed time
  // would break the limit of 100 below.
  const ProcessEnd idle = run({"sleep", "0.2"});
  const ProcessEnd alone = run({"sh", "-c", busy});
  // The trailing `true` keeps the outer shell from replacing itself with the inner one, so the
  // work is really done by a grandchild.
  const ProcessEnd grandchild = run({"sh", "-c", "sh -c '" + busy + "'; true"});
  EXPECT_LT(idle.cpuMilliseconds, 100);
  EXPECT_GT(alone.cpuMilliseconds, 100);
  // Half leaves room for uneven runs. If only the outer shell's own time were counted, the value
  // would be close to zero.
  EXPECT_GT(grandchild.cpuMilliseconds, alone.cpuMilliseconds / 2);
}

TEST(StartProcess, ReportsHowTheChildEnded) {
  const struct {
    Arguments arguments;
    EndKind kind;
    // The exit code for an exited child, the signal's number for a signalled one.
    int value;
  } cases[] = {
      {{"true"}, EndKind::exited, 0},
      {{"/bin/false"}, EndKind::exited, 1},
      {{"sh", "-c", "exit 3"}, EndKind::exited, 3},
      {{"sh", "-c", "exit 255"}, EndKind::exited, 255},
      {{"sh", "-c", "kill -TERM $$"}, EndKind::signalled, SIGTERM},
      {{"sh", "-c", "kill -SEGV $$"}, EndKind::signalled, SIGSEGV},
  };
  for (const auto& each : cases) {
    const ProcessEnd end = run(each.arguments);
    EXPECT_EQ(end.kind, each.kind) << each.arguments.back();
    EXPECT_EQ(end.value, each.value) << each.arguments.back();
    EXPECT_EQ(end.succeeded(), each.kind == EndKind::exited && each.value == 0);
  }
}

TEST(StartProcess, HandsEveryArgumentOverAsItStandsWithoutAShell) {
  test_support::ScratchDirectory scratch;
  // A shell reading these as a command line would change them: it would expand $HOME and *, split
  // "a b", end the command at the semicolon and lose the empty argument.
  const Arguments given = {"a b", "", "\"quoted\"", "$HOME", "*", "semi;colon", "back\\slash",
                           "-o", "tab\there", "new\nline"};
  // The last "sh" becomes the script's $0, so "$@" starts at the first given argument. The
  // brackets keep an empty argument visible: "a b" and "" give "[a b][]".
  Arguments arguments = {"sh", "-c", R"(for a in "$@"; do printf '[%s]' "$a"; done > seen)", "sh"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  EXPECT_TRUE(run(arguments).succeeded());
  std::string expected;
  for (const std::string& each : given) expected += "[" + each + "]";
  EXPECT_EQ(test_support::fileBytes("seen"), expected);
}

TEST(StartProcess, FindsAProgramByPathOrRefusesWhatCannotRun) {
  test_support::ScratchDirectory scratch;
  test_support::putFile("script", "#!/bin/sh\nexit 7\n");
  ::chmod("script", 0755);
  test_support::putFile("plain", "not a program\n");
  ::chmod("plain", 0644);
  std::filesystem::create_directory("folder");
  EXPECT_EQ(run({"./script"}).value, 7);
  EXPECT_EQ(run({(scratch.path() / "script").string()}).value, 7);

  // A name without a slash is looked for on the PATH, one with a slash is taken as a path. A
  // directory does exist, so it has to be told apart from a missing file.
  const struct {
    const char* program;
    StartFault fault;
  } refused[] = {
      {"bandfarm-no-such-program", StartFault::notFound},
      {"./missing", StartFault::notFound},
      {"./nodir/script", StartFault::notFound},
      {"./folder", StartFault::notExecutable},
  };
  for (const auto& each : refused) {
    const ProcessStart start = startProcess(Arguments{each.program});
    EXPECT_FALSE(start.started()) << each.program;
    EXPECT_EQ(start.fault, each.fault) << each.program;
  }
  // An empty list names no program and must be refused, not read past its end.
  EXPECT_EQ(startProcess(Arguments{}).fault, StartFault::notFound);
}

// Root may run a file without execute bits only when some bit is set, so the file has none.
TEST(StartProcess, RefusesAFileWithoutTheRightToRunIt) {
  test_support::ScratchDirectory scratch;
  test_support::putFile("script", "#!/bin/sh\nexit 0\n");
  ::chmod("script", 0644);
  EXPECT_EQ(startProcess(Arguments{"./script"}).fault, StartFault::notExecutable);
}

TEST(WaitForAnyProcess, TakesTheFirstChildToEndAndLeavesTheOthersRunning) {
  // The slow child is first in the list as well as first started, so a wait that simply took the
  // first entry would block for 30 seconds and give the wrong id.
  const ProcessStart slow = startProcess(Arguments{"sleep", "30"});
  const ProcessStart quick = startProcess(Arguments{"sh", "-c", "sleep 0.1; exit 4"});
  const ProcessStart middle = startProcess(Arguments{"sh", "-c", "sleep 0.5; exit 5"});
  ASSERT_TRUE(slow.started() && quick.started() && middle.started());
  std::vector<ProcessId> running = {slow.id, quick.id, middle.id};

  const EndedProcess first = waitForAnyProcess(running);
  EXPECT_EQ(first.id, quick.id);
  EXPECT_EQ(first.end.value, 4);
  // Index 1 is the quick child. It has been reaped and must leave the list before the next wait,
  // which then has slow and middle to choose from.
  running.erase(running.begin() + 1);
  const EndedProcess second = waitForAnyProcess(running);
  EXPECT_EQ(second.id, middle.id);
  EXPECT_EQ(second.end.value, 5);
  // Signal 0 delivers nothing and only asks whether the process exists. A child that ended without
  // being reaped would pass too; the SIGTERM end below shows that it was still running.
  EXPECT_EQ(::kill(static_cast<pid_t>(slow.id), 0), 0) << "the slow child went too";

  const ProcessEnd stopped = stopProcess(slow.id);
  EXPECT_EQ(stopped.kind, EndKind::signalled);
  EXPECT_EQ(stopped.value, SIGTERM);
}

TEST(StopProcess, ForcesAChildThatIgnoresTheRequest) {
  // An ignored signal stays ignored across exec, so sleep itself ignores SIGTERM.
  const ProcessStart stubborn = startProcess(Arguments{"sh", "-c", "trap '' TERM; exec sleep 60"});
  ASSERT_TRUE(stubborn.started());
  ::usleep(200000);  // let the trap be set
  const auto before = std::chrono::steady_clock::now();
  const ProcessEnd end = stopProcess(stubborn.id);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(end.kind, EndKind::signalled);
  // SIGKILL cannot be ignored or handled, so this value shows that the stop went beyond the polite
  // request.
  EXPECT_EQ(end.value, SIGKILL);
  EXPECT_LT(waited, std::chrono::seconds(30));
}

// What became of a process that is not this test's child: reparented to this test, a
// subreaper, and reaped here. Gives the status, or -1 when it did not end within 10 seconds.
int reapOrphan(pid_t orphan) {
  for (int tries = 0; tries < 1000; ++tries) {
    int status = 0;
    const pid_t reaped = ::waitpid(orphan, &status, WNOHANG);
    // Zero means that the process still runs, and -1 that it is not yet a child of this test,
    // which can change once the reparenting is done. Both lead to another try.
    if (reaped == orphan) return status;
    ::usleep(10000);
  }
  return -1;
}

// A process of its own starts `sleep` and reports its id; the test then does `toParent` to it.
struct ParentAndChild {
  pid_t parent = 0;
  pid_t child = 0;
};

// Forks the parent, which starts the sleep and sends its id back through a pipe. The read blocks
// until the id arrives, so the sleep has been started when this returns.
ParentAndChild startParentOfSleep(bool handleStopRequests) {
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t parent = ::fork();
  if (parent == 0) {
    ::close(report[0]);
    // Installed before the sleep is started and reported, so the test cannot send its signal
    // before the handlers are there.
    if (handleStopRequests) {
      // unlink may be called from a signal handler. The vanished file is the trace by which the
      // test sees that the cleanup ran.
      stopChildrenOnStopRequests([] { ::unlink("cleanup-pending"); });
    }
    const ProcessStart sleeper = startProcess(Arguments{"sleep", "60"});
    const auto child = static_cast<pid_t>(sleeper.id);
    static_cast<void>(::write(report[1], &child, sizeof child));
    ::pause();
    ::_exit(0);
  }
  ::close(report[1]);
  // Stays 0 when nothing is read, which the callers catch with ASSERT_GT before they send signals.
  pid_t child = 0;
  EXPECT_EQ(::read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  ::close(report[0]);
  return {parent, child};
}

TEST(ParentDeath, TakesTheChildAlong) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // No handlers are asked for, and SIGKILL could not be handled anyway, so the child's end cannot
  // depend on code that the parent runs while dying.
  const ParentAndChild started = startParentOfSleep(false);
  ASSERT_GT(started.child, 0);
  ::kill(started.parent, SIGKILL);
  // Waiting for the parent first makes sure that the child is an orphan by the time it is looked
  // for.
  int parentStatus = 0;
  ::waitpid(started.parent, &parentStatus, 0);
  const int childStatus = reapOrphan(started.child);
  ASSERT_NE(childStatus, -1) << "the child outlived its killed parent";
  EXPECT_TRUE(WIFSIGNALED(childStatus));
  EXPECT_EQ(WTERMSIG(childStatus), SIGTERM);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(StopRequests, StopTheChildrenCleanUpAndEndTheProgramBySameSignal) {
  test_support::ScratchDirectory scratch;
  for (const int request : {SIGTERM, SIGINT, SIGHUP}) {
    // Made anew for each signal, because the cleanup of the round before removed it.
    test_support::putFile("cleanup-pending", "");
    const ParentAndChild started = startParentOfSleep(true);
    ASSERT_GT(started.child, 0);
    ::kill(started.parent, request);
    int parentStatus = 0;
    ASSERT_EQ(::waitpid(started.parent, &parentStatus, 0), started.parent);
    // The parent must end by the signal itself. Had the handler merely returned, pause would end
    // and _exit(0) would show as an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(parentStatus)) << request;
    EXPECT_EQ(WTERMSIG(parentStatus), request);
    // The parent reaped its child before it ended, so no such process is left.
    EXPECT_NE(::kill(started.child, 0), 0) << "signal " << request << ": the child still runs";
    EXPECT_FALSE(std::filesystem::exists("cleanup-pending")) << request;
  }
}

}  // namespace
}  // namespace bandfarm
