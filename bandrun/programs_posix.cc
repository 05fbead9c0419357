// bandrun's children on POSIX, through the shared process layer; a child whose output bandrun
// reads (sbatch, scontrol) writes it into an unnamed file in memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "bandrun/descriptor_posix.h"
#include "bandrun/programs.h"
#include "common/process.h"
#include "common/signals_posix.h"

namespace bandrun {
namespace {

std::string faultText(bandfarm::StartFault fault) {
  switch (fault) {
    case bandfarm::StartFault::notFound:
      return "not found";
    case bandfarm::StartFault::notExecutable:
      return "not an executable program";
    case bandfarm::StartFault::noResources:
      return "no room for another process";
    case bandfarm::StartFault::other:
    case bandfarm::StartFault::none:
      break;
  }
  return "refused by the system";
}

ProgramEnd endOf(const bandfarm::ProcessEnd& end) {
  return {end.kind == bandfarm::EndKind::exited ? EndKind::exited : EndKind::signalled, end.value,
          ""};
}

std::string contentOf(int descriptor) {
  std::string content;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(content.size()))) !=
         0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

class ChildProcesses : public Programs {
 public:
  Started start(const std::vector<std::string>& arguments) override {
    const bandfarm::ProcessStart started = bandfarm::startProcess(arguments);
    if (!started.started()) {
      return {0, ProgramEnd{EndKind::notStarted, 0, faultText(started.fault)}};
    }
    return {started.id, {}};
  }

  Ended waitForAny(std::span<const ChildId> running) override {
    const std::vector<bandfarm::ProcessId> ids(running.begin(), running.end());
    const bandfarm::EndedProcess ended = bandfarm::waitForAnyProcess(ids);
    return {ended.id, endOf(ended.end)};
  }

  ProgramEnd runCollecting(const std::vector<std::string>& arguments,
                           std::string& output) override {
    const Descriptor collected(::memfd_create("bandrun-output", MFD_CLOEXEC));
    ProgramEnd uncollected{EndKind::notStarted, 0, "its output could not be collected"};
    if (collected.get() < 0) return uncollected;
    // The child takes the standard output it finds at its start; bandrun's own comes back.
    static_cast<void>(std::fflush(stdout));
    const Descriptor ownOutput(::dup(STDOUT_FILENO));
    if (ownOutput.get() < 0 || ::dup2(collected.get(), STDOUT_FILENO) < 0) return uncollected;
    const Started started = start(arguments);
    if (::dup2(ownOutput.get(), STDOUT_FILENO) < 0) return uncollected;
    if (!started.started()) return started.refusal;
    const ChildId running[] = {started.id};
    ProgramEnd end = waitForAny(running).end;
    output = contentOf(collected.get());
    return end;
  }
};

// bandrun leaves no file of its own behind; its children clean up after themselves.
void nothingToClean() {}

}  // namespace

Programs& childProcesses() {
  static ChildProcesses children;
  return children;
}

void stopChildrenWithThisProgram() { bandfarm::stopChildrenOnStopRequests(nothingToClean); }

void ignoreWriteSignals() { bandfarm::ignoreWriteSignals(); }

}  // namespace bandrun
