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

#endif  // TARQUELLON_READER_OPTIONS_RATE_OPTION_H_
