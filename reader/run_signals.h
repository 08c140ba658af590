// run_signals.h: how a run meets the system's signals, on each system.
#ifndef TARQUELLON_READER_RUN_SIGNALS_H_
#define TARQUELLON_READER_RUN_SIGNALS_H_

// A file-size limit (SIGXFSZ, where there is one) ends no run: the write
// that passes it fails, as on a full disk, and is said as such.
void writesFailPastFileSizeLimit();

#endif  // TARQUELLON_READER_RUN_SIGNALS_H_
