// trend.h: how fast the room left to map falls, over the last hour of
// reports, or the last 100, or all of them, whichever are fewest.
#ifndef TARQUELLON_READER_TREND_H_
#define TARQUELLON_READER_TREND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/log_time.h"
#include "reader/theil_sen.h"

constexpr size_t kTrendReports = 100;
constexpr int64_t kTrendSeconds = 3600;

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
  uint64_t firstReport = 0;
  uint64_t lastReport = 0;
  uint64_t lastRoom = 0;            // the last report's room left to map
  std::optional<LogTime> lastTime;  // where timed
  // Bytes a unit, over x in units from the last report.
  TheilSenFit fit;
};

// The last kTrendReports points, and the trend over them.
class TrendPoints {
 public:
  void add(const TrendPoint &point);
  uint64_t added() const { return added_; }
  // Whether every point kept has a time: then the window is also bounded
  // by the hour before the last report, as far back as the reports lie
  // within it.
  bool timed() const;
  // The fit over the window, per hour (where timed(), else per report) or
  // per report.
  Trend fit(TrendUnit unit) const;

 private:
  std::vector<TrendPoint> ring_;
  size_t next_ = 0;  // where the next point goes once the ring is full
  uint64_t added_ = 0;
};

#endif  // TARQUELLON_READER_TREND_H_
