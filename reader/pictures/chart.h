// chart.h: a text chart of the largest free block, and the total listed,
// over the reports of a log.
#ifndef TARQUELLON_READER_PICTURES_CHART_H_
#define TARQUELLON_READER_PICTURES_CHART_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reader/figures/buckets.h"
#include "reader/figures/time_buckets.h"
#include "reader/time/log_time.h"

struct ChartPoint {
  uint64_t largest;
  uint64_t total;
};

// Keeps each bucket's lowest largest block and lowest total.
using ChartBuckets =
    Buckets<ChartPoint, std::function<void(ChartPoint &, ChartPoint &&)>>;

// Room for one column per bucket in a chart `columns` wide.
ChartBuckets chartBuckets(size_t columns);

// The chart, as wide as chartBuckets made room for: two panels, each with
// its scale as sizes (person_size.h).
std::string renderChart(const ChartBuckets &buckets);

// The same over time, where every report has one: a column for each
// stretch of time, empty where no report fell in it; and, of the reports
// added with their LogTime, the earliest and the latest time as the log
// wrote them, whatever the order they came in (the first of equal earliest
// ones, the last of equal latest ones).
class TimeChartBuckets
    : public TimeBuckets<ChartPoint,
                         std::function<void(ChartPoint &, ChartPoint &&)>> {
 public:
  using TimeBuckets::add;
  using TimeBuckets::TimeBuckets;
  void add(const LogTime &time, const ChartPoint &point);
  const std::optional<LogTime> &earliest() const { return earliest_; }
  const std::optional<LogTime> &latest() const { return latest_; }

 private:
  std::optional<LogTime> earliest_;
  std::optional<LogTime> latest_;
};
TimeChartBuckets timeChartBuckets(size_t columns);
// first and last: the earliest and the latest report's times, as the log
// wrote them.
std::string renderTimeChart(const TimeChartBuckets &buckets,
                            const LogTime &first, const LogTime &last);
// The same, from the earliest to the latest time added with its LogTime.
std::string renderTimeChart(const TimeChartBuckets &buckets);

#endif  // TARQUELLON_READER_PICTURES_CHART_H_
