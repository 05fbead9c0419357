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

// Every signal whose default action ends the process, but KILL and STOP, which cannot be caught,
// and the write signals, which are ignored; the real-time signals SIGRTMIN to SIGRTMAX, which
// are no constants, end it too and are called for by forEachEndingSignal.
inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP,
                                         SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
                                         SIGUSR2, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                                         SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

template <typename Use>
void forEachEndingSignal(Use use) {
  for (const int signalNumber : kEndingSignals) use(signalNumber);
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) use(realTime);
}

// Called from the handler of `signalNumber`, which stays blocked while it runs: the default
// action comes back and the raised signal ends the process as soon as the handler returns,
// so that the parent sees the signal (and a shell its 128 + N), not an exit.
void endAsTheSignalWould(int signalNumber);

}  // namespace bandfarm
