// writer_test_util.h: the report the row writers' tests write: report 1 at
// line 7 of log.txt, with the regions and label a case gives.
#ifndef TARQUELLON_READER_ROWS_WRITER_TEST_UTIL_H_
#define TARQUELLON_READER_ROWS_WRITER_TEST_UTIL_H_

#include <string>
#include <utility>
#include <vector>

#include "reader/log/report.h"

inline LogReport reportOf(std::vector<Region> regions, std::string label) {
  LogReport report;
  report.number = 1;
  report.file = "log.txt";
  report.line = 7;
  report.label = std::move(label);
  report.regions = std::move(regions);
  return report;
}

#endif  // TARQUELLON_READER_ROWS_WRITER_TEST_UTIL_H_
