// report_output_windows_test.cc: a report's writes to standard output, with
// the host's own output around them.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "survey/report_output.h"
#include "tests/stdout_capture.h"

namespace {

// Writes a report of two lines, flushed between them, with the host's own
// lines before and after it; answers the mode standard output has after.
int writeAmidTheHostsLines() {
  std::fputs("host before\n", stdout);  // still in the host's buffer
  const ReportOutput out = standardReportOutput();
  out.begin(out.context);
  out.writeLine(out.context, "one\n", 4);
  out.flush(out.context);
  out.writeLine(out.context, "two\n", 4);
  out.end(out.context);
  std::fputs("host after\n", stdout);
  std::fflush(stdout);
  const int descriptor = _fileno(stdout);
  const int mode = _setmode(descriptor, _O_TEXT);
  _setmode(descriptor, mode);
  return mode;
}

TEST(WindowsReportOutput, WritesTheBytesOfTheHostsModeAndGivesTheModeBack) {
  struct Case {
    const char *name;
    int hostMode;
    const char *bytes;
  };
  for (const Case &c : {Case{"text mode", _O_TEXT,
                             "host before\r\none\r\ntwo\r\nhost after\r\n"},
                        Case{"binary mode", _O_BINARY,
                             "host before\none\ntwo\nhost after\n"}}) {
    SCOPED_TRACE(c.name);
    StdoutCapture capture;
    _setmode(_fileno(stdout), c.hostMode);
    const int modeAfter = writeAmidTheHostsLines();
    _setmode(_fileno(stdout), _O_TEXT);
    EXPECT_EQ(capture.finishBytes(), c.bytes);
    EXPECT_EQ(modeAfter, c.hostMode);
  }
}

}  // namespace
