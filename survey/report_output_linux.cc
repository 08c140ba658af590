// report_output_linux.cc: a report written to standard output as it is.
#include <cstdio>

#include "survey/report_output.h"

namespace {

void flushStdout(void * /*context*/) { std::fflush(stdout); }

void writeToStdout(void * /*context*/, const char *line, size_t size) {
  std::fwrite(line, 1, size, stdout);
}

}  // namespace

ReportOutput standardReportOutput() {
  return {nullptr, [](void *) {}, writeToStdout, flushStdout, flushStdout};
}
