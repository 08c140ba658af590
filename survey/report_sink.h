// report_sink.h: the platform's side of a report's writes to standard
// output: its descriptor, its writes in one piece and the log's lock.
#ifndef TARQUELLON_SURVEY_REPORT_SINK_H_
#define TARQUELLON_SURVEY_REPORT_SINK_H_

#include <cstddef>

// How a report is written to standard output, as beginSink finds it.
struct SinkMode {
  // The report's bytes go to the descriptor in writes of the report's own;
  // false where the stream has no descriptor the report can write (or, on
  // Windows, a wide mode): the lines then go through the stream as they are.
  bool direct;
  // Each line end is written as CR LF (the stream's text mode on Windows).
  bool crLf;
  // Standard output is a regular file: the report holds the log.
  bool regularFile;
};

// Flushes the host's output still in the stream's buffer, then readies the
// descriptor for the report.
SinkMode beginSink();

// Writes the size bytes in one write where the system takes them so (again
// for the rest where it takes fewer). Where a write fails, the rest is
// handed to the stream, which fails as the host's own writes do and keeps
// its error indicator set for the host.
void sinkWrite(const char *bytes, size_t size);

// What came of asking for the log's lock.
enum class SinkLock { held, timedOut, unavailable };

// Takes an advisory lock that every report to the same file takes, waiting
// while another process holds it, for at most boundMs milliseconds, without
// taking heap memory. unavailable, with the call and the system's reason in
// why (size bytes), where the lock cannot be had at all.
SinkLock lockSink(unsigned boundMs, char *why, size_t size);

// Releases the lock that lockSink took.
void unlockSink();

// Hands the descriptor back as it was before beginSink.
void endSink();

#endif  // TARQUELLON_SURVEY_REPORT_SINK_H_
