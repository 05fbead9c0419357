// Child processes on Linux: fork and exec, a close-on-exec pipe that carries exec's errno back,
// a parent-death signal, pidfds to wait for the first of several children.
//
// The children that are running are kept in a fixed table that a stop request's handler reads;
// the table changes only while the stop requests are blocked, and a child leaves it only as it
// is reaped, so the handler never signals a process id that the system may have given away.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

#include "common/process.h"
#include "common/process_posix.h"
#include "common/signals_posix.h"

namespace bandfarm {
namespace {

constexpr std::array kStopRequests = {SIGINT, SIGTERM, SIGHUP};
// A child that has not ended this long after it was asked to is forced.
constexpr int kGraceMilliseconds = 5000;
constexpr int kPollStepMilliseconds = 10;
constexpr int kExecFailedStatus = 127;  // the shells' status for a program that did not start
// Sent to a child when its parent dies: it may still clean up after itself, as on Ctrl-C.
constexpr int kParentDeathSignal = SIGTERM;

constexpr std::size_t kMaxChildren = 64;
std::array<volatile std::sig_atomic_t, kMaxChildren> runningChildren{};  // 0: a free slot

// The signals whose handler stops the children; only set before any child is started.
std::array<bool, NSIG> stopsChildren{};
StopCleanup stopCleanup = nullptr;

// The stop requests stay blocked for the life of this object.
class StopRequestsBlocked {
 public:
  StopRequestsBlocked() {
    sigset_t requests;
    sigemptyset(&requests);
    for (const int request : kStopRequests) sigaddset(&requests, request);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
      if (stopsChildren[signalNumber]) sigaddset(&requests, signalNumber);
    }
    ::sigprocmask(SIG_BLOCK, &requests, &before_);
  }
  ~StopRequestsBlocked() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  StopRequestsBlocked(const StopRequestsBlocked&) = delete;
  StopRequestsBlocked& operator=(const StopRequestsBlocked&) = delete;
  StopRequestsBlocked(StopRequestsBlocked&&) = delete;
  StopRequestsBlocked& operator=(StopRequestsBlocked&&) = delete;
  const sigset_t& before() const { return before_; }

 private:
  sigset_t before_{};
};

bool remember(pid_t child) {
  for (auto& slot : runningChildren) {
    if (slot == 0) {
      slot = child;
      return true;
    }
  }
  return false;
}

void forget(pid_t child) {
  for (auto& slot : runningChildren) {
    if (slot == child) slot = 0;
  }
}

StartFault startFaultOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return StartFault::notFound;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR:
    case ETXTBSY:
    case ELIBBAD:
      return StartFault::notExecutable;
    case E2BIG:
      return StartFault::argumentsTooLong;
    case EAGAIN:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
      return StartFault::noResources;
    default:
      return StartFault::other;
  }
}

std::int64_t millisecondsOf(const timeval& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_usec / 1000;
}

ProcessEnd endOf(int status, const rusage& usage) {
  const std::int64_t cpu = millisecondsOf(usage.ru_utime) + millisecondsOf(usage.ru_stime);
  if (WIFSIGNALED(status)) return {EndKind::signalled, WTERMSIG(status), cpu};
  return {EndKind::exited, WEXITSTATUS(status), cpu};
}

// glibc 2.36 declares pidfd_open without C linkage, so the call goes to the kernel directly.
int openPidfd(pid_t child) { return static_cast<int>(::syscall(SYS_pidfd_open, child, 0)); }

void sleepMilliseconds(int milliseconds) {
  timespec pause{0, static_cast<long>(milliseconds) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(char* const* argv, pid_t parent, const sigset_t& parentMask,
                                int errorPipe, ChildOutputs outputs) {
  ::prctl(PR_SET_PDEATHSIG, kParentDeathSignal);
  if (::getppid() != parent) ::_exit(kExecFailedStatus);  // the parent died before the prctl
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (stopsChildren[signalNumber]) static_cast<void>(::signal(signalNumber, SIG_DFL));
  }
  // The programs ignore these for their own writes; the child gets the ordinary behaviour.
  for (const int signalNumber : kWriteSignals) static_cast<void>(::signal(signalNumber, SIG_DFL));
  ::sigprocmask(SIG_SETMASK, &parentMask, nullptr);
  // dup2 leaves the copies open across exec, whatever the descriptors given were marked.
  if (outputs.output >= 0 && ::dup2(outputs.output, STDOUT_FILENO) < 0) ::_exit(kExecFailedStatus);
  if (outputs.error >= 0 && ::dup2(outputs.error, STDERR_FILENO) < 0) ::_exit(kExecFailedStatus);
  ::execvp(argv[0], argv);
  const int error = errno;
  static_cast<void>(::write(errorPipe, &error, sizeof error));  // the parent reads 0 bytes else
  ::_exit(kExecFailedStatus);
}

// The errno that the child's exec gave, or 0 when it ran (the pipe closed on exec).
int execError(int errorPipe) {
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(errorPipe, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Waits without reaping, so that the child stays in the table until waitForProcess reaps it.
void waitUntilEnded(pid_t child) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
}

bool endsWithin(pid_t child, int milliseconds) {
  const int pidfd = openPidfd(child);
  if (pidfd < 0) return true;  // already reaped: nothing to wait for
  pollfd ended{pidfd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&ended, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  ::close(pidfd);
  return ready > 0;
}

// In the handler of a stop request: asks every running child to end as this program was asked,
// forces those still running after the grace time, and reaps them all.
void stopRunningChildren(int request) {
  for (const pid_t child : runningChildren) {
    if (child != 0) ::kill(child, request);
  }
  for (int waited = 0; waited < kGraceMilliseconds; waited += kPollStepMilliseconds) {
    bool anyRunning = false;
    for (const pid_t child : runningChildren) {
      if (child != 0 && ::waitpid(child, nullptr, WNOHANG) == 0) anyRunning = true;
    }
    if (!anyRunning) return;
    sleepMilliseconds(kPollStepMilliseconds);
  }
  for (const pid_t child : runningChildren) {
    if (child == 0) continue;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

bool isStopRequest(int signalNumber) {
  return std::find(kStopRequests.begin(), kStopRequests.end(), signalNumber) !=
         kStopRequests.end();
}

extern "C" void stopAndEnd(int request) {
  stopRunningChildren(isStopRequest(request) ? request : SIGTERM);
  if (stopCleanup != nullptr) stopCleanup();
  endAsTheSignalWould(request);
}

}  // namespace

ProcessStart startProcess(std::span<const std::string> arguments) {
  return startProcessWritingTo(arguments, ChildOutputs{});
}

ProcessStart startProcessWritingTo(std::span<const std::string> arguments, ChildOutputs outputs) {
  if (arguments.empty()) return {0, StartFault::notFound};
  // exec takes its arguments as writable strings.
  std::vector<std::string> copies(arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) return {0, startFaultOf(errno)};
  const pid_t parent = ::getpid();
  const StopRequestsBlocked blocked;
  const pid_t child = ::fork();
  if (child == 0) becomeProgram(argv.data(), parent, blocked.before(), errorPipe[1], outputs);
  const int forkError = errno;
  ::close(errorPipe[1]);
  if (child < 0) {
    ::close(errorPipe[0]);
    return {0, startFaultOf(forkError)};
  }
  const int error = execError(errorPipe[0]);
  ::close(errorPipe[0]);
  if (error != 0 || !remember(child)) {
    if (error == 0) ::kill(child, SIGKILL);  // no room to track it, so it may not run
    ::waitpid(child, nullptr, 0);
    return {0, error != 0 ? startFaultOf(error) : StartFault::noResources};
  }
  return {child, StartFault::none};
}

ProcessEnd waitForProcess(ProcessId id) {
  const auto child = static_cast<pid_t>(id);
  waitUntilEnded(child);
  const StopRequestsBlocked blocked;
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  forget(child);
  return endOf(status, usage);
}

EndedProcess waitForAnyProcess(std::span<const ProcessId> running) {
  std::vector<pollfd> ended;
  ended.reserve(running.size());
  for (const ProcessId id : running) {
    ended.push_back({openPidfd(static_cast<pid_t>(id)), POLLIN, 0});
  }
  std::size_t first = 0;
  bool found = false;
  while (!found) {
    // A pidfd that could not be opened stays -1, which poll skips; such a child is taken first.
    for (std::size_t index = 0; index < ended.size() && !found; ++index) {
      if (ended[index].fd < 0 || (ended[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        first = index;
        found = true;
      }
    }
    if (!found && ::poll(ended.data(), ended.size(), -1) < 0 && errno != EINTR) {
      first = 0;
      found = true;
    }
  }
  for (const pollfd& entry : ended) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
  return {running[first], waitForProcess(running[first])};
}

ProcessEnd stopProcess(ProcessId id) {
  const auto child = static_cast<pid_t>(id);
  ::kill(child, SIGTERM);
  if (!endsWithin(child, kGraceMilliseconds)) ::kill(child, SIGKILL);
  return waitForProcess(id);
}

namespace {

// While one handler runs, every other signal that is handled waits.
void stopChildrenOn(int signalNumber, const sigset_t& handledTogether) {
  struct sigaction current {};
  ::sigaction(signalNumber, nullptr, &current);
  // A signal ignored from the start (a job started in the background, nohup) stays ignored.
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = stopAndEnd;
  action.sa_mask = handledTogether;
  ::sigaction(signalNumber, &action, nullptr);
  stopsChildren[signalNumber] = true;
}

template <typename Signals>
void stopChildrenOnAll(Signals forEachSignal, StopCleanup cleanUp) {
  stopCleanup = cleanUp;
  sigset_t handledTogether;
  sigemptyset(&handledTogether);
  forEachSignal([&](int signalNumber) { sigaddset(&handledTogether, signalNumber); });
  forEachSignal([&](int signalNumber) { stopChildrenOn(signalNumber, handledTogether); });
}

}  // namespace

void stopChildrenOnStopRequests(StopCleanup cleanUp) {
  stopChildrenOnAll(
      [](auto use) {
        for (const int request : kStopRequests) use(request);
      },
      cleanUp);
}

void stopChildrenOnEveryEndingSignal(StopCleanup cleanUp) {
  stopChildrenOnAll([](auto use) { forEachEndingSignal(use); }, cleanUp);
}

}  // namespace bandfarm
