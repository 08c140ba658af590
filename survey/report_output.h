// report_output.h: where a report's lines go: standard output, written as
// this platform needs, or a test's record of the writes.
#ifndef TARQUELLON_SURVEY_REPORT_OUTPUT_H_
#define TARQUELLON_SURVEY_REPORT_OUTPUT_H_

#include <cstddef>

// The calls a report makes to write itself, in this order: begin, then
// writeLine for each line (its one '\n' at its end) with flush between
// lines where the report wants a write to end, then end, which sends on
// what is left and hands the output back as it was before begin. takeNote,
// where not null, is asked after end: true with a line in text (size
// bytes, NUL-terminated) where the output has something to tell the host.
struct ReportOutput {
  void *context;
  void (*begin)(void *context);
  void (*writeLine)(void *context, const char *line, size_t size);
  void (*flush)(void *context);
  void (*end)(void *context);
  bool (*takeNote)(void *context, char *text, size_t size);
};

// Standard output. The host's own output still in the stream's buffer is
// flushed at begin; the report's lines are then gathered in a static buffer
// of the module's own (with CR LF line ends where the stream's mode writes
// them) and each flush leaves in one write of the descriptor, whatever
// buffer the host gave the stream, so that every write ends at a line's
// end. Where standard output is a regular file, the report holds the log
// (an advisory lock on it, taken before its first write and released after
// its last), so that other processes appending to the log wait for it;
// a lock that cannot be had, or is held by another past a bound, is
// written without and told once. A write that fails is handed to the
// stream, which fails as the host's own writes do and keeps the error for
// the host to see.
ReportOutput standardReportOutput();

#endif  // TARQUELLON_SURVEY_REPORT_OUTPUT_H_
