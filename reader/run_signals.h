// run_signals.h: how a run meets the system's signals, on each system.
#ifndef TARQUELLON_READER_RUN_SIGNALS_H_
#define TARQUELLON_READER_RUN_SIGNALS_H_

// A file-size limit (SIGXFSZ, where there is one) ends no run: the write
// that passes it fails, as on a full disk, and is said as such.
void writesFailPastFileSizeLimit();

// A person's stop (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C,
// Ctrl-Break or the console closed) ends the reading at once
// (stopAllReading), so that the run writes what it read; a second ends
// the process at once, the output files' temporaries removed.
void stopOnInterruption();

// The stop as a message names it ("SIGINT", "Ctrl-C"), or nullptr while
// none came.
const char *interruptionName();

#endif  // TARQUELLON_READER_RUN_SIGNALS_H_
