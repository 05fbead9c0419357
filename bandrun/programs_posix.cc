// bandrun's children on POSIX, through the shared process layer; a child whose output bandrun
// reads (sbatch, scontrol) writes it into an unnamed temporary file.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "bandrun/programs.h"
#include "common/process.h"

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
  return {end.kind == bandfarm::EndKind::exited ? EndKind::exited : EndKind::signalled,
          end.value, ""};
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string contentOf(std::FILE* file) {
  std::string content;
  std::rewind(file);
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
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
    const std::unique_ptr<std::FILE, FileCloser> collected(std::tmpfile());
    if (!collected) return {EndKind::notStarted, 0, "no temporary file for its output"};
    // The child takes the standard output it finds at its start; bandrun's own comes back.
    std::fflush(stdout);
    const int ownOutput = ::dup(STDOUT_FILENO);
    if (ownOutput < 0 || ::dup2(::fileno(collected.get()), STDOUT_FILENO) < 0) {
      if (ownOutput >= 0) ::close(ownOutput);
      return {EndKind::notStarted, 0, "its output could not be collected"};
    }
    const Started started = start(arguments);
    ::dup2(ownOutput, STDOUT_FILENO);
    ::close(ownOutput);
    if (!started.started()) return started.refusal;
    const ChildId running[] = {started.id};
    const ProgramEnd end = waitForAny(running).end;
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

}  // namespace bandrun
