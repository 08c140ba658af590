// report_output.h: where a report's lines go: standard output, written as
// this platform needs, or a test's record of the writes.
#ifndef TARQUELLON_SURVEY_REPORT_OUTPUT_H_
#define TARQUELLON_SURVEY_REPORT_OUTPUT_H_

#include <cstddef>

// The calls a report makes to write itself, in this order: begin, then
// writeLine for each line (its one '\n' at its end) with flush between
// lines where the report wants a write to end, then end, which sends on
// what is left and hands the output back as it was before begin.
struct ReportOutput {
  void *context;
  void (*begin)(void *context);
  void (*writeLine)(void *context, const char *line, size_t size);
  void (*flush)(void *context);
  void (*end)(void *context);
};

// Standard output, through the host's stream and its buffer, so that each
// flush is one write of the bytes the stream's own mode writes for the
// lines.
ReportOutput standardReportOutput();

#endif  // TARQUELLON_SURVEY_REPORT_OUTPUT_H_
