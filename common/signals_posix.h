// Signals as every program treats them on POSIX: the write signals ignored, and the end of a
// handler that cleaned up. Only *_posix.cc files include this.
#pragma once

#include <csignal>

namespace bandfarm {

// Ignored by each program for its own writes, so that a write to a pipe whose reader has gone
// or past the file-size limit fails and is reported instead of ending the run unannounced; a
// child gets their default back.
inline constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
void ignoreWriteSignals();

// Called from the handler of `signalNumber`, which stays blocked while it runs: the default
// action comes back and the raised signal ends the process as soon as the handler returns,
// so that the parent sees the signal (and a shell its 128 + N), not an exit.
void endAsTheSignalWould(int signalNumber);

}  // namespace bandfarm
