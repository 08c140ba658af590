// rate_option.h: reads a RATE given on the command line: a SIZE a unit of
// time, or a report.
#ifndef TARQUELLON_READER_OPTIONS_RATE_OPTION_H_
#define TARQUELLON_READER_OPTIONS_RATE_OPTION_H_

#include <cstdint>
#include <string>

struct TrendRate {
  std::string text;  // as given, for messages
  bool perReport = false;
  // Bytes an hour, or a report.
  double bytes = 0;
};

// Reads SIZE/UNIT (size_option.h): UNIT is s, min, h, d or report
// ("10M/h", "1M/report"). False for anything else, with what is wrong in
// *problem.
bool parseRate(const std::string &text, TrendRate *rate,
               std::string *problem = nullptr);

// The reports the trend weighs (--window): the latest stretch of time, or
// the last reports; neither: every report read.
struct WindowOption {
  int64_t seconds = 0;
  uint64_t reports = 0;
};
constexpr uint64_t kMostWindowReportsOption = 100000;

// Reads DURATION (a whole number and s, min, h or d: "1h", "30min", "2d")
// or N, a count of reports from 1 to kMostWindowReportsOption.
bool parseWindow(const std::string &text, WindowOption *window,
                 std::string *problem = nullptr);

#endif  // TARQUELLON_READER_OPTIONS_RATE_OPTION_H_
