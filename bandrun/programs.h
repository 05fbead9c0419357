// The programs that bandrun starts (the renderer through bandrender, bandcat, the process
// hook, Slurm's commands): started directly with an argument vector, never through a shell.
// The real ones are child processes; tests put scripted ones in their place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace bandrun {

enum class EndKind { exited, signalled, notStarted };

struct ProgramEnd {
  EndKind kind = EndKind::exited;
  int value = 0;      // the exit status, or the number of the signal that ended it
  std::string fault;  // notStarted: why ("not found", ...)
  std::int64_t cpuMilliseconds = 0;  // processor time, its waited-for children's included
  bool succeeded() const { return kind == EndKind::exited && value == 0; }
};

using ChildId = std::intptr_t;

struct Started {
  ChildId id = 0;
  ProgramEnd refusal;  // kind notStarted when it could not start
  bool started() const { return refusal.kind != EndKind::notStarted; }
};

struct Ended {
  ChildId id = 0;
  ProgramEnd end;
};

// A child that does not share bandrun's streams: a render, whose messages go to its part's log.
struct ChildSetup {
  std::string outputFile;  // its standard output and error, appended to this file
  std::vector<std::pair<std::string, std::string>> environment{};  // set beside bandrun's own
};

class Programs {
 public:
  virtual ~Programs() = default;
  // arguments[0] is a path, or a name looked up on the PATH; the child shares the standard
  // streams and ends when bandrun dies.
  virtual Started start(const std::vector<std::string>& arguments) = 0;
  // As start, with the output and environment of `setup`; a file that cannot be opened for
  // the output is a refusal.
  virtual Started startWith(const std::vector<std::string>& arguments,
                            const ChildSetup& setup) = 0;
  // Waits for the first of `running` (started, not yet waited for) to end.
  virtual Ended waitForAny(std::span<const ChildId> running) = 0;
  // The same for at most `milliseconds`; nothing when none of them ended in that time.
  virtual std::optional<Ended> waitForAnyWithin(std::span<const ChildId> running,
                                                int milliseconds) = 0;
  // Runs to the end with its standard output collected into `output`.
  virtual ProgramEnd runCollecting(const std::vector<std::string>& arguments,
                                   std::string& output) = 0;
  // What bandrun says on standard error if it is stopped from now on (Ctrl-C, a termination
  // request, a hang-up): what it leaves going on. Empty: nothing.
  virtual void sayWhenStopped(const std::string& text) = 0;
};

// Starts and waits for one program.
ProgramEnd runProgram(Programs& programs, const std::vector<std::string>& arguments);

// The status that bandrun passes on for a program's end: its exit status, 128 + the signal,
// or 127 when it could not start (the shell's conventions).
int statusOf(const ProgramEnd& end);

// "ended with status 3", "was ended by signal 9", "could not start: not found".
std::string endText(const ProgramEnd& end);

// The real child processes; `stopChildrenOnStopRequests` in the platform layer stops them all.
Programs& childProcesses();

// From here on, Ctrl-C, a termination request and a hang-up stop every running child first.
void stopChildrenWithThisProgram();

// A write to a pipe whose reader has gone, or past the file-size limit, fails as a lost
// message (status 1) instead of ending bandrun unannounced; the children get the defaults back.
void ignoreWriteSignals();

}  // namespace bandrun
