#include "common/signals_posix.h"

namespace bandfarm {
namespace {

void setAction(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void ignoreWriteSignals() {
  for (const int signalNumber : kWriteSignals) setAction(signalNumber, SIG_IGN);
}

void endAsTheSignalWould(int signalNumber) {
  setAction(signalNumber, SIG_DFL);
  static_cast<void>(::raise(signalNumber));  // a handler has no one to tell of a failure
}

}  // namespace bandfarm
