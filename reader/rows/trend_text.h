// trend_text.h: the trend of the room left to map as the reader tells it:
// a line after the table, a last JSON object, a CSV file; and when the
// room falls below a size at that rate.
#ifndef TARQUELLON_READER_ROWS_TREND_TEXT_H_
#define TARQUELLON_READER_ROWS_TREND_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "reader/figures/trend.h"
#include "reader/time/log_time.h"

struct Forecast {
  enum class Kind {
    none,     // no size asked for, or no clear trend
    rising,   // the room does not fall
    already,  // the last report's room is below the size
    later,
    farOff,  // more than 100 years, or 10^12 reports, away
  };
  Kind kind = Kind::none;
  uint64_t below = 0;  // the size; 0: none asked for
  double in = 0;       // units of the trend after the last report, for later
  std::optional<LogTime> at;  // for later, per hour
  uint64_t atReport = 0;      // for later, per report: the first below it
};

// When the room falls below `below` bytes (0: not asked), from the last
// report's at the trend's rate, where the trend is clear.
Forecast forecastOf(const Trend &trend, uint64_t below);

// "Trend of the room left to map: ..." with its window and interval and
// the forecast, no line end. wholeOnly: some reports were not whole and are
// left out, as the line says.
std::string trendLine(const Trend &trend, const Forecast &forecast,
                      bool wholeOnly);

// The figures in JSON, as one object with "summary": true, and its line
// end; reports: how many were read.
void appendTrendJson(std::string *out, uint64_t reports, const Trend &trend,
                     const Forecast &forecast);
// The same as CSV: a header row and a row.
std::string trendCsv(uint64_t reports, const Trend &trend,
                     const Forecast &forecast);

// A rate as a person reads it: "-20.5 MiB/h", "1.20 TiB/report".
std::string rateText(double bytes, TrendUnit unit);

#endif  // TARQUELLON_READER_ROWS_TREND_TEXT_H_
