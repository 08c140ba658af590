// trend.h: how fast the room left to map falls: over the hour before the
// latest time read where every report has a time, else over the last 100
// reports, or all of them where they are fewer.
#ifndef TARQUELLON_READER_FIGURES_TREND_H_
#define TARQUELLON_READER_FIGURES_TREND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/figures/theil_sen.h"
#include "reader/time/hour_window.h"
#include "reader/time/log_time.h"

constexpr size_t kTrendReports = 100;
// The most points a fit over time weighs: each the lowest room of its
// stretch of time.
constexpr size_t kTrendPoints = 1000;

struct TrendPoint {
  uint64_t report = 0;
  std::optional<LogTime> time;
  uint64_t room = 0;  // the room left to map, bytes
};

enum class TrendUnit { hour, report };
// Which bound made the window: none (every report read), the count of
// reports, or the hour.
enum class TrendSpan { all, lastReports, lastHour };

struct Trend {
  TrendUnit unit = TrendUnit::report;
  TrendSpan span = TrendSpan::all;
  size_t reports = 0;  // in the window
  // The points weighed: in time, fewer where a stretch of stretchSeconds
  // holds several reports, its lowest room standing for them.
  size_t points = 0;
  int64_t stretchSeconds = 0;
  // Per report, the first and last in the log; in time, the earliest and
  // the latest.
  uint64_t firstReport = 0;
  uint64_t lastReport = 0;
  uint64_t lastRoom = 0;            // the last report's room left to map
  std::optional<LogTime> lastTime;  // where timed
  // Bytes a unit, over x in units from the last report.
  TheilSenFit fit;
};

// The reports' rooms, as the window of each unit keeps them: the last
// kTrendReports in the log's order, and the hour before the latest time.
class TrendPoints {
 public:
  void add(const TrendPoint &point);
  uint64_t added() const { return added_; }
  // Whether every point added has a time.
  bool timed() const { return added_ > 0 && !untimed_; }
  // The fit per hour, over the hour before the latest time read or all
  // where the run is shorter, whatever order the times came in: at most
  // kTrendPoints points, each the lowest room of its stretch of time (a
  // second, 2 or 10: the shortest that fits, time_buckets.h). Or per
  // report, over the last kTrendReports, which is what a fit per hour
  // falls back to where not every point has a time.
  Trend fit(TrendUnit unit) const;

 private:
  Trend fitInTime() const;
  Trend fitPerReport() const;

  std::vector<TrendPoint> ring_;
  size_t next_ = 0;  // where the next point goes once the ring is full
  uint64_t added_ = 0;
  bool untimed_ = false;
  HourWindow hour_;
};

#endif  // TARQUELLON_READER_FIGURES_TREND_H_
