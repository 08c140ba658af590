// report_output_windows.cc: a report written to standard output with its
// CR LF line ends made here, through the stream in binary mode.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "survey/region_line_format.h"
#include "survey/report_output.h"

// In text mode the C run-time's _write (msvcrt's and the UCRT's alike)
// turns each LF into CR LF through a small buffer of its own and calls
// WriteFile each time that fills: a stream's buffer never leaves in one
// write, and its writes end inside lines (2,047 bytes each under Wine), so
// appenders to one log cut each other's lines. In binary mode _write hands
// the stream's buffer to one WriteFile. So for the length of a report the
// descriptor is in binary mode and the report writes the CR before each LF
// itself: the bytes are those that text mode writes, and each flush is one
// write. The host's own output still in the buffer is flushed first, in the
// mode it was written for, and the mode is set back after the report's last
// flush; the stream and its buffer stay the host's (_setmode changes only
// the descriptor's translation). Writing with WriteFile past the stream
// would do as well for the bytes, but a failed write would then not reach
// the stream's error indicator, where the host learns of lost output.

namespace {

// The mode standard output had before the report, while the report has it
// in binary mode; -1 when the report left the mode alone.
int hostMode = -1;

void beginReport(void * /*context*/) {
  hostMode = -1;
  std::fflush(stdout);
  const int descriptor = _fileno(stdout);
  if (descriptor < 0) return;  // no descriptor behind the stream
  const int mode = _setmode(descriptor, _O_BINARY);
  if (mode == _O_TEXT) {
    hostMode = mode;
  } else if (mode != -1 && mode != _O_BINARY) {
    _setmode(descriptor, mode);  // a wide mode: the stream writes as it did
  }
}

void writeLine(void * /*context*/, const char *line, size_t size) {
  if (hostMode != _O_TEXT || size == 0 || line[size - 1] != '\n') {
    std::fwrite(line, 1, size, stdout);
    return;
  }
  // One fwrite a line, so that even a stream with no buffer writes whole
  // lines.
  char withCr[kRegionLineCapacity + 1];
  if (size >= sizeof withCr) {
    std::fwrite(line, 1, size - 1, stdout);
    std::fwrite("\r\n", 1, 2, stdout);
    return;
  }
  std::memcpy(withCr, line, size - 1);
  withCr[size - 1] = '\r';
  withCr[size] = '\n';
  std::fwrite(withCr, 1, size + 1, stdout);
}

void flushStdout(void * /*context*/) { std::fflush(stdout); }

void endReport(void * /*context*/) {
  std::fflush(stdout);
  if (hostMode != -1) _setmode(_fileno(stdout), hostMode);
  hostMode = -1;
}

}  // namespace

ReportOutput standardReportOutput() {
  return {nullptr, beginReport, writeLine, flushStdout, endReport};
}
