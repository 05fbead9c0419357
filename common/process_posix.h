// Child processes on POSIX beyond process.h: a child whose output goes to descriptors of the
// caller's (pipes the caller reads). Only *_posix.cc files include this.
#pragma once

#include <span>
#include <string>

#include "common/process.h"

namespace bandfarm {

// Descriptors that become the child's standard output and standard error; -1: the caller's own.
struct ChildOutputs {
  int output = -1;
  int error = -1;
};

// startProcess, with the child's output on `outputs`; the caller closes its copies of them.
ProcessStart startProcessWritingTo(std::span<const std::string> arguments, ChildOutputs outputs);

// stopChildrenOnStopRequests, and the same for every other signal that would end the program
// (signals_posix.h): the children are then asked to end with SIGTERM, since such a signal (a
// SIGQUIT's core dump) is not theirs. Call once, at the start, instead.
void stopChildrenOnEveryEndingSignal(StopCleanup cleanUp);

}  // namespace bandfarm
