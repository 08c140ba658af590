// chart.h: a text chart of the largest free block, and the total listed,
// over the reports of a log.
#ifndef TARQUELLON_READER_PICTURES_CHART_H_
#define TARQUELLON_READER_PICTURES_CHART_H_

#include <cstddef>
#include <cstdint>
#include <functional>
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
// stretch of time, empty where no report fell in it.
using TimeChartBuckets =
    TimeBuckets<ChartPoint, std::function<void(ChartPoint &, ChartPoint &&)>>;
TimeChartBuckets timeChartBuckets(size_t columns);
// first and last: the first and the last report's times, as the log wrote
// them.
std::string renderTimeChart(const TimeChartBuckets &buckets,
                            const LogTime &first, const LogTime &last);

#endif  // TARQUELLON_READER_PICTURES_CHART_H_
