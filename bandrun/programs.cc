/*
 * Runs one program to its end through the Programs interface, and turns a ProgramEnd into an exit
 * status or into words for a message.
 */
#include "bandrun/programs.h"

namespace bandrun {
namespace {

constexpr int kSignalBase = 128;
constexpr int kNotStarted = 127;

}  // namespace

ProgramEnd runProgram(Programs& programs, const std::vector<std::string>& arguments) {
  const Started started = programs.start(arguments);
  if (!started.started()) return started.refusal;
  const ChildId running[] = {started.id};
  return programs.waitForAny(running).end;
}

// Signal 9 gives 128 + 9 = 137. An exit status passes unchanged, so a program's own 127 looks the
// same here as a failed start; endText tells them apart.
int statusOf(const ProgramEnd& end) {
  switch (end.kind) {
    case EndKind::exited:
      return end.value;
    case EndKind::signalled:
      return kSignalBase + end.value;
    case EndKind::notStarted:
      break;
  }
  return kNotStarted;
}

std::string endText(const ProgramEnd& end) {
  switch (end.kind) {
    case EndKind::exited:
      return "ended with status " + std::to_string(end.value);
    case EndKind::signalled:
      return "was ended by signal " + std::to_string(end.value);
    case EndKind::notStarted:
      break;
  }
  return "could not start: " + end.fault;
}

}  // namespace bandrun
