// run_signals_linux.cc: the run's signals with sigaction(2).
#include <signal.h>

#include "reader/run_signals.h"

void writesFailPastFileSizeLimit() {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGXFSZ, &ignored, nullptr);
}
