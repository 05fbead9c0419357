// The host terminal: the only module that knows termios, ttys, file descriptors and signals
// (terminal_posix.cc), or the Windows console, its handles and its control events
// (terminal_windows.cc, where the controlling terminal is the console's own output, CONOUT$).
#pragma once

#include <functional>
#include <string_view>

#include "bandjobs/keys.h"
#include "bandjobs/run_end.h"

namespace bandjobs::terminal {

// Whether standard input and standard output are the terminal: isatty, or on Windows a handle
// that the console takes its modes for.
StandardStreams probeStandardStreams();

// Takes the terminal over for the run: raw mode when standard input is a terminal, the display
// chosen (standard output when it is a terminal, else the controlling terminal when standard
// input is one, else none), and the signals handled: every signal that would end the run
// restores the terminal first (and removes the unfinished files); a stop restores it, then
// stops; continuing takes it over again. restoreBytes: what the display must be sent to be left
// as found; kept for the signals.
void startTerminal(StandardStreams streams, std::string_view restoreBytes);
// Leaves the terminal's settings as the run found them; harmless when called again.
void restoreTerminal();

bool hasDisplay();
// The display's size in character cells; 0 x 0 when it is not known (or there is none).
struct DisplaySize {
  int columns = 0;
  int rows = 0;
};
DisplaySize displaySize();
// Called, never from a signal handler, while input is awaited, when the display must be drawn
// whole again: the run was continued in the foreground after a stop (raw mode is then set
// again), or the display changed its size.
void setRedrawAction(std::function<void()> action);
// Sends bytes to the display, if there is one. A terminal that refuses them loses them.
void writeDisplay(std::string_view bytes);
// Sends bytes to standard output as they are; says why when they do not all arrive.
enum class OutputStatus { Written, Closed, Full, Failed };
OutputStatus writeStandardOutput(std::string_view bytes);

// One byte of standard input (the keyboard in raw mode, or a redirected input), or one whole
// key from a console keyboard that reports keys rather than bytes (the Windows console).
enum class InputStatus { Byte, Key, Timeout, EndOfInput };
struct InputByte {
  InputStatus status = InputStatus::EndOfInput;
  unsigned char byte = 0;
  Key key = 0;
};
// Waits at most timeoutMilliseconds for a byte; a negative timeout waits without limit.
InputByte readInputByte(int timeoutMilliseconds);
// Drops every byte or key that is already waiting on the terminal (tcflush).
void discardWaitingInput();

}  // namespace bandjobs::terminal
