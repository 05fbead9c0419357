// The terminal on POSIX: raw mode through termios, the display's descriptor and size, and the
// signals: those that end the run restore the terminal first, the stops restore it and stop,
// and continuing or a resize wakes the wait for a key, which draws the screen again.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include "bandjobs/terminal.h"
#include "common/replacement_file.h"
#include "common/signals_posix.h"

namespace bandjobs::terminal {

namespace {

constexpr int kNoDisplay = -1;
// Ignored by design: a closed pipe or a file-size limit comes back as the call's error.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// The signals whose default is neither to end the process nor handled here otherwise.
constexpr int kHarmlessSignals[] = {SIGCHLD, SIGCONT, SIGURG, SIGWINCH, SIGKILL, SIGSTOP};

// What a signal handler may touch: plain values set before the handlers are installed, and
// the flags that they raise for the run to act on outside the handler.
struct TerminalState {
  int displayFd = kNoDisplay;
  bool rawModeSet = false;
  termios savedSettings{};
  termios rawSettings{};
  std::string restoreBytes;
  // The terminal is in the run's modes: raw (when it was set), the display drawn by the run.
  // Cleared when a stop has left it as found, set again when the run takes it over.
  volatile std::sig_atomic_t taken = 0;
  volatile std::sig_atomic_t continued = 0;
  volatile std::sig_atomic_t resized = 0;
  // A handler writes a byte here, so that a wait for input wakes up to act on the flags.
  int wakeRead = -1;
  int wakeWrite = -1;
  // What a handler that stops or notes an event blocks while it runs.
  sigset_t stopMask{};
  std::function<void()> redrawAction;
};

TerminalState state;

// 0 when every byte went out, else the errno of the refusal (ENOSPC for a write that took none).
int writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

OutputStatus outputStatus(int error) {
  switch (error) {
    case 0: return OutputStatus::Written;
    case EBADF: return OutputStatus::Closed;
    case ENOSPC: case EDQUOT: case EFBIG: return OutputStatus::Full;
    default: return OutputStatus::Failed;
  }
}

// Async-signal-safe: write and tcsetattr only. Nothing is sent to a terminal that a stop has
// already left as found (the run may be in the background by then).
void restoreSettingsAndDisplay() {
  if (state.taken == 0) return;
  state.taken = 0;
  if (state.displayFd != kNoDisplay) {
    writeAll(state.displayFd, state.restoreBytes.data(), state.restoreBytes.size());
  }
  if (state.rawModeSet) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.savedSettings);
}

void wakeWaitingInput() {
  const int savedErrno = errno;
  const char byte = 0;
  if (state.wakeWrite >= 0) static_cast<void>(::write(state.wakeWrite, &byte, 1));
  errno = savedErrno;  // a full pipe already holds a wake-up
}

void setAction(int signalNumber, void (*handler)(int), const sigset_t* mask = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  if (mask != nullptr) {
    action.sa_mask = *mask;
  } else {
    sigemptyset(&action.sa_mask);
  }
  ::sigaction(signalNumber, &action, nullptr);
}

// A batch file built aside under a hidden name goes too; an unnamed one goes with the process.
extern "C" void restoreAndReraise(int signalNumber) {
  restoreSettingsAndDisplay();
  bandfarm::removeUnfinishedFiles();
  bandfarm::endAsTheSignalWould(signalNumber);
}

// Stops the way the signal's default would, then takes the handler back. A process group
// without a parent shell to continue it is not stopped at all; either way the run goes on
// from here as continued.
extern "C" void restoreAndStop(int signalNumber) {
  const int savedErrno = errno;
  restoreSettingsAndDisplay();
  setAction(signalNumber, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  static_cast<void>(::raise(signalNumber));
  setAction(signalNumber, restoreAndStop, &state.stopMask);
  state.continued = 1;
  wakeWaitingInput();
  errno = savedErrno;
}

extern "C" void noteContinued(int /*signalNumber*/) {
  state.continued = 1;
  wakeWaitingInput();
}

extern "C" void noteResized(int /*signalNumber*/) {
  state.resized = 1;
  wakeWaitingInput();
}

// Keys arrive one by one, unechoed, Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-Z as bytes, Enter
// as 13. TCSANOW keeps the keys typed ahead for the first entry.
void setRawMode() {
  if (::tcgetattr(STDIN_FILENO, &state.savedSettings) != 0) return;
  state.rawSettings = state.savedSettings;
  termios& raw = state.rawSettings;
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT);
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  state.rawModeSet = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

int openDisplay(StandardStreams streams) {
  if (streams.outputIsConsole) return STDOUT_FILENO;
  if (!streams.inputIsConsole) return kNoDisplay;
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return fd < 0 ? kNoDisplay : fd;
}

bool isOneOf(int signalNumber, const int* first, const int* last) {
  for (; first != last; ++first) {
    if (*first == signalNumber) return true;
  }
  return false;
}

template <std::size_t N>
bool isOneOf(int signalNumber, const int (&signals)[N]) {
  return isOneOf(signalNumber, signals, signals + N);
}

// Installs the handler unless the signal was ignored from the start (nohup, a background job):
// then it stays ignored.
void handleUnlessIgnored(int signalNumber, void (*handler)(int), const sigset_t& mask) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  struct sigaction previous {};
  if (::sigaction(signalNumber, &action, &previous) != 0) return;  // reserved by the C library
  if (previous.sa_handler == SIG_IGN) ::sigaction(signalNumber, &previous, nullptr);
}

// Every signal that would end the process, real-time ones included, restores the terminal
// first; the three stop signals restore it and stop.
void installSignalHandlers() {
  bandfarm::ignoreWriteSignals();
  sigset_t endingMask{};
  sigemptyset(&endingMask);
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (!isOneOf(signalNumber, bandfarm::kWriteSignals) && !isOneOf(signalNumber, kStopSignals) &&
        !isOneOf(signalNumber, kHarmlessSignals)) {
      sigaddset(&endingMask, signalNumber);
    }
  }
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (sigismember(&endingMask, signalNumber) == 1) {
      handleUnlessIgnored(signalNumber, restoreAndReraise, endingMask);
    }
  }
  state.stopMask = endingMask;
  for (int signalNumber : kStopSignals) sigaddset(&state.stopMask, signalNumber);
  // Without SA_RESTART: a read of the keyboard that a stop interrupted must come back to act on
  // the continuation (it may not block in a terminal left cooked); the other slow calls, on
  // the terminal and on pipes, go on after EINTR by themselves.
  for (int signalNumber : kStopSignals) {
    handleUnlessIgnored(signalNumber, restoreAndStop, state.stopMask);
  }
  handleUnlessIgnored(SIGCONT, noteContinued, state.stopMask);
  handleUnlessIgnored(SIGWINCH, noteResized, state.stopMask);
}

void openWakePipe() {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
  state.wakeRead = ends[0];
  state.wakeWrite = ends[1];
}

void drainWakePipe() {
  char bytes[64];
  while (::read(state.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

// The terminal belongs to the run's process group: raw mode and drawing are its to do.
bool inForeground() {
  const int fd = state.rawModeSet ? STDIN_FILENO : state.displayFd;
  if (fd == kNoDisplay) return false;
  return ::tcgetpgrp(fd) == ::getpgrp();
}

// Outside any handler: a continued run in the foreground takes the terminal over again; a
// run continued in the background leaves it to the shell until it is brought to the foreground
// (which continues it once more).
void actOnSignalFlags() {
  const bool continued = state.continued != 0;
  const bool resized = state.resized != 0;
  if (!continued && !resized) return;
  state.continued = 0;
  state.resized = 0;
  if (!inForeground()) {
    // Still owed once the run is in the foreground again: the shell's fg of a job that is
    // running (bg'd, waiting for a key) continues it with no signal at all.
    if (continued && (state.rawModeSet || state.displayFd != kNoDisplay)) state.continued = 1;
    return;
  }
  if (continued && state.rawModeSet) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.rawSettings);
  state.taken = 1;
  if (state.redrawAction) state.redrawAction();
}

}  // namespace

StandardStreams probeStandardStreams() {
  return StandardStreams{.inputIsConsole = ::isatty(STDIN_FILENO) == 1,
                         .outputIsConsole = ::isatty(STDOUT_FILENO) == 1};
}

void startTerminal(StandardStreams streams, std::string_view restoreBytes) {
  state.restoreBytes = restoreBytes;
  state.displayFd = openDisplay(streams);
  if (streams.inputIsConsole) setRawMode();
  state.taken = 1;
  openWakePipe();
  installSignalHandlers();
}

void restoreTerminal() {
  state.taken = 0;
  if (state.rawModeSet) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.savedSettings);
}

bool hasDisplay() { return state.displayFd != kNoDisplay; }

DisplaySize displaySize() {
  winsize size{};
  if (state.displayFd == kNoDisplay || ::ioctl(state.displayFd, TIOCGWINSZ, &size) != 0) return {};
  return {.columns = size.ws_col, .rows = size.ws_row};
}

void setRedrawAction(std::function<void()> action) { state.redrawAction = std::move(action); }

void writeDisplay(std::string_view bytes) {
  if (state.displayFd != kNoDisplay) writeAll(state.displayFd, bytes.data(), bytes.size());
}

OutputStatus writeStandardOutput(std::string_view bytes) {
  // Also before the terminal is taken over (the version line): a closed pipe is this call's
  // error, never the end of the run.
  static const bool writeSignalsIgnored = (bandfarm::ignoreWriteSignals(), true);
  static_cast<void>(writeSignalsIgnored);
  return outputStatus(writeAll(STDOUT_FILENO, bytes.data(), bytes.size()));
}

constexpr int kForegroundLookMilliseconds = 100;

InputByte readInputByte(int timeoutMilliseconds) {
  pollfd waits[] = {{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0},
                    {.fd = state.wakeRead, .events = POLLIN, .revents = 0}};
  const nfds_t count = state.wakeRead >= 0 ? 2 : 1;
  for (;;) {
    actOnSignalFlags();
    // In the background the run looks for the terminal again every so often.
    const bool lookAgain =
        state.continued != 0 &&
        (timeoutMilliseconds < 0 || timeoutMilliseconds > kForegroundLookMilliseconds);
    const int ready =
        ::poll(waits, count, lookAgain ? kForegroundLookMilliseconds : timeoutMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {InputStatus::EndOfInput, 0};
    if (ready == 0 && lookAgain) continue;
    if (ready == 0) return {InputStatus::Timeout, 0};
    if (count == 2 && waits[1].revents != 0) {
      drainWakePipe();
      continue;
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) return {InputStatus::Byte, byte};
    return {InputStatus::EndOfInput, 0};
  }
}

void discardWaitingInput() {
  if (::isatty(STDIN_FILENO) == 1) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace bandjobs::terminal
