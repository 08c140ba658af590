// run_signals_windows.cc: the run's console events, with a console control
// handler.
#include <windows.h>

#include <atomic>

#include "reader/input/byte_source.h"
#include "reader/output/output_file.h"
#include "reader/run_signals.h"

namespace {

constexpr DWORD kNone = ~DWORD{0};
std::atomic<DWORD> gStop{kNone};  // the first stop's event

// Called on a thread of its own for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  DWORD none = kNone;
  if (!gStop.compare_exchange_strong(none, event)) {
    // The second: the temporaries removed, and the system's own end.
    removeOutputTemporaries();
    return FALSE;
  }
  stopAllReading();
  // The process ends once this handler returns from a console closed:
  // the run is given the few seconds Windows allows to write its files,
  // and ends when main returns.
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// Windows has no signal for a file-size limit: a write past one fails.
void writesFailPastFileSizeLimit() {}

void stopOnInterruption() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

const char *interruptionName() {
  switch (gStop.load()) {
    case kNone:
      return nullptr;
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    default:
      return "the console's closing";
  }
}
