#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "bandjobs/terminal.h"

namespace bandjobs::terminal {

namespace {

constexpr int kNoDisplay = -1;
constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// What a signal handler may touch: plain values set once before the handlers are installed.
struct TerminalState {
  int displayFd = kNoDisplay;
  bool rawModeSet = false;
  termios savedSettings{};
  std::string restoreBytes;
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

// Async-signal-safe: write and tcsetattr only.
void restoreSettingsAndDisplay() {
  if (state.displayFd != kNoDisplay) {
    writeAll(state.displayFd, state.restoreBytes.data(), state.restoreBytes.size());
  }
  if (state.rawModeSet) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.savedSettings);
}

// The signal stays blocked while its handler runs, so the raise ends the process on return.
extern "C" void restoreAndReraise(int signalNumber) {
  restoreSettingsAndDisplay();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &defaultAction, nullptr);
  static_cast<void>(::raise(signalNumber));  // a handler has no one to tell of a failure
}

// Keys arrive one by one, unechoed, Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-V as bytes, Enter as 13.
// TCSANOW keeps the keys typed ahead for the first entry.
void setRawMode() {
  if (::tcgetattr(STDIN_FILENO, &state.savedSettings) != 0) return;
  termios raw = state.savedSettings;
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

void installSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int signalNumber : kIgnoredSignals) ::sigaction(signalNumber, &ignore, nullptr);
  struct sigaction restore {};
  restore.sa_handler = restoreAndReraise;
  sigemptyset(&restore.sa_mask);
  for (int signalNumber : kTerminatingSignals) sigaddset(&restore.sa_mask, signalNumber);
  for (int signalNumber : kTerminatingSignals) {
    struct sigaction previous {};
    ::sigaction(signalNumber, &restore, &previous);
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (previous.sa_handler == SIG_IGN) ::sigaction(signalNumber, &previous, nullptr);
  }
}

}  // namespace

void reserveClosedStandardStreams() {
  // /dev/null opened the other way round: the place is taken, and a read or write there still
  // fails as on a closed stream.
  const int kOtherWay[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int reserved = ::open("/dev/null", kOtherWay[fd]);
    if (reserved != fd && reserved >= 0) {
      ::dup2(reserved, fd);
      ::close(reserved);
    }
  }
}

StandardStreams probeStandardStreams() {
  return StandardStreams{.inputIsConsole = ::isatty(STDIN_FILENO) == 1,
                         .outputIsConsole = ::isatty(STDOUT_FILENO) == 1};
}

void startTerminal(StandardStreams streams, std::string_view restoreBytes) {
  state.restoreBytes = restoreBytes;
  state.displayFd = openDisplay(streams);
  if (streams.inputIsConsole) setRawMode();
  installSignalHandlers();
}

void restoreTerminal() {
  if (state.rawModeSet) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.savedSettings);
}

bool hasDisplay() { return state.displayFd != kNoDisplay; }

void writeDisplay(std::string_view bytes) {
  if (state.displayFd != kNoDisplay) writeAll(state.displayFd, bytes.data(), bytes.size());
}

OutputStatus writeStandardOutput(std::string_view bytes) {
  return outputStatus(writeAll(STDOUT_FILENO, bytes.data(), bytes.size()));
}

InputByte readInputByte(int timeoutMilliseconds) {
  pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  for (;;) {
    const int ready = ::poll(&input, 1, timeoutMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {InputStatus::EndOfInput, 0};
    if (ready == 0) return {InputStatus::Timeout, 0};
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
