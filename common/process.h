// Child processes: a program started with an argument vector (never through a shell), waited
// for, and stopped together with the program that started it. Every child of a program is
// started here, so that a Ctrl-C, a termination request or the program's own death reaches them
// all and no child outlives its parent.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bandfarm {

// The platform's id of a started child: a process id on POSIX, a process handle on Windows.
using ProcessId = std::intptr_t;

enum class StartFault {
  none,
  notFound,       // no such program on the PATH or under the path given
  notExecutable,  // found, but it may not or cannot be run (no right, not a program)
  noResources,    // the system could not make another process
  argumentsTooLong,  // the arguments and the environment pass the system's limit
  other,
};

struct ProcessStart {
  ProcessId id = 0;  // only when started
  StartFault fault = StartFault::none;
  bool started() const { return fault == StartFault::none; }
};

// How a child ended.
enum class EndKind { exited, signalled };
struct ProcessEnd {
  EndKind kind = EndKind::exited;
  int value = 0;  // the exit status, or the number of the signal that ended it (POSIX only)
  // The processor time it used, user and system; on POSIX its waited-for children's included.
  std::int64_t cpuMilliseconds = 0;
  bool succeeded() const { return kind == EndKind::exited && value == 0; }
};

struct EndedProcess {
  ProcessId id = 0;
  ProcessEnd end;
};

// Starts `arguments[0]` (found on the PATH unless it names a directory) with `arguments`
// as its argument vector; the child shares the standard streams and the environment. The
// child also ends when this program dies, however it dies.
ProcessStart startProcess(std::span<const std::string> arguments);

// Waits until that child ends and forgets it.
ProcessEnd waitForProcess(ProcessId id);

// Waits until the first of `running` (started here, not yet waited for, not empty) ends, and
// forgets that one; the others go on. For a program that runs several children at once.
EndedProcess waitForAnyProcess(std::span<const ProcessId> running);

// Asks that child to end, forces it after a grace time, waits for it and forgets it.
ProcessEnd stopProcess(ProcessId id);

// Called when the program is stopped from outside, after every child has ended and before the
// program ends by the same cause; it must be safe in a signal handler (removeUnfinishedFiles).
using StopCleanup = void (*)();

// From here on, Ctrl-C, a termination request and a hang-up stop every running child and wait
// for it (a child that has not ended after the grace time is forced), call `cleanUp`, then end
// the program by that same signal, as if nothing had caught it. Call once, at the start.
void stopChildrenOnStopRequests(StopCleanup cleanUp);

}  // namespace bandfarm
