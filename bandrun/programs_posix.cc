// bandrun's children on POSIX, through the shared process layer; a child whose output bandrun
// reads (sbatch, scontrol) writes it into an unnamed file in memory. The terminal that bandrun
// started on is given back as it found it whenever a child ends, whatever the child left it in
// (POV-Ray's text preview leaves it without echo and line editing).
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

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

// The terminal's settings as bandrun found them; only when standard input is a terminal.
struct FoundTerminal {
  bool saved = false;
  termios settings{};
};

FoundTerminal& foundTerminal() {
  static FoundTerminal found = [] {
    FoundTerminal terminal;
    terminal.saved =
        ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &terminal.settings) == 0;
    return terminal;
  }();
  return found;
}

// Safe in a signal handler. Only while bandrun is in the terminal's foreground: from the
// background it would be stopped for it, and the terminal is another job's then.
void restoreTerminal() {
  const FoundTerminal& terminal = foundTerminal();
  if (!terminal.saved || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &terminal.settings);
}

// What a stop says; replaced whole, so that a handler sees an old text or a new one.
std::atomic<const std::string*> stopText{nullptr};

void sayStopText() {
  const std::string* text = stopText.load();
  if (text == nullptr) return;
  std::size_t written = 0;
  while (written < text->size()) {
    const ssize_t put = ::write(STDERR_FILENO, text->data() + written, text->size() - written);
    if (put <= 0 && errno != EINTR) return;
    if (put > 0) written += static_cast<std::size_t>(put);
  }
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
    restoreTerminal();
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

  void sayWhenStopped(const std::string& text) override {
    // The texts that a handler may still be reading are kept to the end of the run.
    static std::vector<std::unique_ptr<const std::string>> kept;
    kept.push_back(std::make_unique<const std::string>(text));
    stopText.store(kept.back().get());
  }
};

// bandrun leaves no file of its own behind; its children clean up after themselves. The
// terminal comes back, and what goes on without bandrun is said.
void afterStop() {
  restoreTerminal();
  sayStopText();
}

}  // namespace

Programs& childProcesses() {
  static ChildProcesses children;
  return children;
}

void stopChildrenWithThisProgram() {
  foundTerminal();  // before any child can change it
  bandfarm::stopChildrenOnStopRequests(afterStop);
}

void ignoreWriteSignals() { bandfarm::ignoreWriteSignals(); }

}  // namespace bandrun
