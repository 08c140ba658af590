// run_signals_windows.cc: the run's console events.
#include "reader/run_signals.h"

// Windows has no signal for a file-size limit: a write past one fails.
void writesFailPastFileSizeLimit() {}
