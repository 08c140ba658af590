// run_signals_posix.cc: the run's signals with sigaction(2).
#include <signal.h>

#include <atomic>

#include "reader/input/byte_source.h"
#include "reader/output/output_file.h"
#include "reader/run_signals.h"

namespace {

std::atomic<int> gStop{0};  // the first stop's signal

void onStop(int number) {
  int none = 0;
  if (gStop.compare_exchange_strong(none, number)) {
    stopAllReading();
    return;
  }
  // The second: the temporaries removed, and the signal's own end, once
  // this handler returns and unblocks it.
  removeOutputTemporaries();
  signal(number, SIG_DFL);
  raise(number);
}

}  // namespace

void writesFailPastFileSizeLimit() {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGXFSZ, &ignored, nullptr);
}

void stopOnInterruption() {
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  // Writes under way go on: only the waits for input end, by the stop's
  // own pipe.
  stop.sa_flags = SA_RESTART;
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(number, &stop, nullptr);
  }
}

const char *interruptionName() {
  switch (gStop.load()) {
    case 0:
      return nullptr;
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "SIGHUP";
  }
}
