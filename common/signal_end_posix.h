// The end of a signal handler that cleaned up: the process ends as the signal's default
// would have ended it, so that the parent sees the signal (and a shell its 128 + N), not an
// exit. Only *_posix.cc files include this.
#pragma once

namespace bandfarm {

// Called from the handler of `signalNumber`, which stays blocked while it runs: the default
// action comes back and the raised signal ends the process as soon as the handler returns.
void endAsTheSignalWould(int signalNumber);

}  // namespace bandfarm
