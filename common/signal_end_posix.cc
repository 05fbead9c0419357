#include "common/signal_end_posix.h"

#include <csignal>

namespace bandfarm {

void endAsTheSignalWould(int signalNumber) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &defaultAction, nullptr);
  static_cast<void>(::raise(signalNumber));  // a handler has no one to tell of a failure
}

}  // namespace bandfarm
