// The host terminal: the only module that knows termios, ttys, file descriptors and signals.
#pragma once

#include <string_view>

#include "bandjobs/run_end.h"

namespace bandjobs::terminal {

// isatty of standard input and standard output.
StandardStreams probeStandardStreams();

// One byte of standard input (the keyboard in raw mode, or a redirected input).
enum class InputStatus { Byte, Timeout, EndOfInput };
struct InputByte {
  InputStatus status;
  unsigned char byte;
};
// Waits at most timeoutMilliseconds for a byte; a negative timeout waits without limit.
InputByte readInputByte(int timeoutMilliseconds);
// Drops every byte that is already waiting on the terminal (tcflush).
void discardWaitingInput();

}  // namespace bandjobs::terminal
