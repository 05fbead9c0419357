// bandrun's children on POSIX, through the shared process layer; a child whose output bandrun
// reads (sbatch, scontrol) writes it into an unnamed file in memory, a render into its log.
// A child takes the standard streams and the environment it finds at its start, so bandrun
// lends it these for the moment of the start and takes its own back. The terminal that bandrun
// started on is given back as it found it whenever a child ends, whatever the child left it in
// (POV-Ray's text preview leaves it without echo and line editing).
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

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
    case bandfarm::StartFault::argumentsTooLong:
      return "argument list too long";
    case bandfarm::StartFault::other:
    case bandfarm::StartFault::none:
      break;
  }
  return "refused by the system";
}

ProgramEnd endOf(const bandfarm::ProcessEnd& end) {
  return {end.kind == bandfarm::EndKind::exited ? EndKind::exited : EndKind::signalled, end.value,
          "", end.cpuMilliseconds};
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

// Standard output (and error) point to `descriptor` for the life of this object.
class StreamsLent {
 public:
  StreamsLent(int descriptor, std::initializer_list<int> streams) {
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fflush(stderr));
    for (const int stream : streams) {
      const int own = ::dup(stream);
      if (own < 0 || ::dup2(descriptor, stream) < 0) {
        if (own >= 0) ::close(own);
        lent_ = false;
        return;
      }
      own_.emplace_back(stream, own);
    }
  }
  ~StreamsLent() {
    for (const auto& [stream, own] : own_) {
      ::dup2(own, stream);
      ::close(own);
    }
  }
  StreamsLent(const StreamsLent&) = delete;
  StreamsLent& operator=(const StreamsLent&) = delete;
  StreamsLent(StreamsLent&&) = delete;
  StreamsLent& operator=(StreamsLent&&) = delete;
  bool lent() const { return lent_; }

 private:
  std::vector<std::pair<int, int>> own_;  // the stream, bandrun's own descriptor of it
  bool lent_ = true;
};

// The variables of `setup` set for the life of this object, the earlier values back after it.
class EnvironmentLent {
 public:
  explicit EnvironmentLent(const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& [name, value] : variables) {
      const char* before = std::getenv(name.c_str());
      before_.emplace_back(name, before == nullptr ? std::nullopt : std::optional(before));
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~EnvironmentLent() {
    for (const auto& [name, value] : before_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  EnvironmentLent(const EnvironmentLent&) = delete;
  EnvironmentLent& operator=(const EnvironmentLent&) = delete;
  EnvironmentLent(EnvironmentLent&&) = delete;
  EnvironmentLent& operator=(EnvironmentLent&&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

// glibc 2.36 declares pidfd_open without C linkage, so the call goes to the kernel directly.
int openPidfd(ChildId child) {
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(child), 0));
}

// Whether one of `running` ends within `milliseconds`; a child whose pidfd cannot be opened
// counts as ended, so that the wait for it finds out.
bool anyEndsWithin(std::span<const ChildId> running, int milliseconds) {
  std::vector<pollfd> ended;
  ended.reserve(running.size());
  bool unwatched = false;
  for (const ChildId id : running) {
    ended.push_back({openPidfd(id), POLLIN, 0});
    unwatched = unwatched || ended.back().fd < 0;
  }
  int ready = 0;
  if (!unwatched) {
    do {
      ready = ::poll(ended.data(), ended.size(), milliseconds);
    } while (ready < 0 && errno == EINTR);
  }
  for (const pollfd& entry : ended) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
  return unwatched || ready != 0;
}

// The output file of a render, opened to append; never through a symbolic link or into a FIFO.
int openOutputFile(const std::string& path, std::string& fault) {
  const int file = ::open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file < 0) {
    fault = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    fault = "not a regular file";
    return -1;
  }
  return file;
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

  Started startWith(const std::vector<std::string>& arguments, const ChildSetup& setup) override {
    std::string fault;
    const Descriptor output(openOutputFile(setup.outputFile, fault));
    if (output.get() < 0) {
      return {0, ProgramEnd{EndKind::notStarted, 0,
                            setup.outputFile + " cannot be opened: " + fault}};
    }
    const StreamsLent streams(output.get(), {STDOUT_FILENO, STDERR_FILENO});
    if (!streams.lent()) {
      return {0, ProgramEnd{EndKind::notStarted, 0,
                            "its output could not be sent to " + setup.outputFile}};
    }
    const EnvironmentLent environment(setup.environment);
    return start(arguments);
  }

  Ended waitForAny(std::span<const ChildId> running) override {
    const std::vector<bandfarm::ProcessId> ids(running.begin(), running.end());
    const bandfarm::EndedProcess ended = bandfarm::waitForAnyProcess(ids);
    restoreTerminal();
    return {ended.id, endOf(ended.end)};
  }

  std::optional<Ended> waitForAnyWithin(std::span<const ChildId> running,
                                        int milliseconds) override {
    if (!anyEndsWithin(running, milliseconds)) return std::nullopt;
    return waitForAny(running);
  }

  ProgramEnd runCollecting(const std::vector<std::string>& arguments,
                           std::string& output) override {
    const Descriptor collected(::memfd_create("bandrun-output", MFD_CLOEXEC));
    ProgramEnd uncollected{EndKind::notStarted, 0, "its output could not be collected"};
    if (collected.get() < 0) return uncollected;
    Started started;
    {
      const StreamsLent streams(collected.get(), {STDOUT_FILENO});
      if (!streams.lent()) return uncollected;
      started = start(arguments);
    }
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
