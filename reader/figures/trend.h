// trend.h: how fast the room left to map falls: over every report read,
// or over the window asked for (the latest stretch of time, or the last
// reports), in time where every report has a time, else per report.
#ifndef TARQUELLON_READER_FIGURES_TREND_H_
#define TARQUELLON_READER_FIGURES_TREND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/figures/buckets.h"
#include "reader/figures/theil_sen.h"
#include "reader/figures/time_buckets.h"
#include "reader/time/log_time.h"
#include "reader/time/time_window.h"

// The most points a fit weighs: each the lowest room of its stretch of
// time, or of reports.
constexpr size_t kTrendPoints = 1000;
// The most reports a window of reports may hold (--window=N).
constexpr uint64_t kMostWindowReports = 100000;

struct TrendPoint {
  uint64_t report = 0;
  std::optional<LogTime> time;
  uint64_t room = 0;  // the room left to map, bytes
};

// The reports the trend weighs: every one read where neither bound is set.
struct TrendWindow {
  int64_t seconds = 0;   // the latest stretch of time; 0: none
  uint64_t reports = 0;  // the last reports read; 0: none
};

enum class TrendUnit { hour, report };
// Which bound made the window: none (every report read), the count of
// reports, or the stretch of time.
enum class TrendSpan { all, lastReports, lastTime };

struct Trend {
  TrendUnit unit = TrendUnit::report;
  TrendSpan span = TrendSpan::all;
  int64_t windowSeconds = 0;  // for lastTime
  size_t reports = 0;         // in the window
  // The points weighed, fewer where a stretch holds several reports, its
  // lowest room standing for them: of stretchSeconds in time, of
  // stretchReports per report.
  size_t points = 0;
  int64_t stretchSeconds = 0;
  uint64_t stretchReports = 0;
  // Per report, the first and last in the log; in time, the earliest and
  // the latest.
  uint64_t firstReport = 0;
  uint64_t lastReport = 0;
  uint64_t lastRoom = 0;            // the last report's room left to map
  std::optional<LogTime> lastTime;  // where timed
  // The time from the earliest report weighed to the latest, in seconds;
  // none where one of them has no time.
  std::optional<double> seconds;
  // Bytes a unit, over x in units from the last report.
  TheilSenFit fit;
};

// The reports' rooms as the window keeps them, in flat memory: every
// report read as at most kTrendPoints stretches of time (merged as the run
// grows, whatever order the times come in) and of reports; a window of
// time as a slot for each second of it (each of a 3600th of a window
// longer than an hour); a window of reports as those reports.
class TrendPoints {
 public:
  explicit TrendPoints(TrendWindow window = TrendWindow{});

  void add(const TrendPoint &point);
  uint64_t added() const { return added_; }
  // Whether every point added has a time.
  bool timed() const { return added_ > 0 && !untimed_; }
  // The fit per hour, where every point has a time; else, and asked for,
  // per report in the order read.
  Trend fit(TrendUnit unit) const;

  // A stretch of time's lowest room, and the earliest report in it.
  struct Lowest {
    int64_t second = 0;
    uint32_t nanoseconds = 0;
    uint64_t room = 0;
    uint64_t reports = 0;
    int64_t firstSecond = 0;
    uint32_t firstNanoseconds = 0;
    uint64_t firstReport = 0;
  };
  struct KeepLowest {
    void operator()(Lowest &into, Lowest &&from) const;
  };
  // A stretch of reports' lowest room, and the report it is of.
  struct ReportLowest {
    uint64_t report = 0;
    uint64_t room = 0;
  };
  struct KeepReportLowest {
    void operator()(ReportLowest &into, ReportLowest &&from) const;
  };

 private:
  Trend fitInTime() const;
  Trend fitPerReport() const;

  TrendWindow window_;
  uint64_t added_ = 0;
  bool untimed_ = false;
  // Every report: the stretches of time, while every report has one; and
  // the latest.
  TimeBuckets<Lowest, KeepLowest> times_;
  std::optional<TrendPoint> latest_;
  // The window of time, while every report has one.
  std::optional<TimeWindow> window_time_;
  // Every report, in the order read.
  Buckets<ReportLowest, KeepReportLowest> order_;
  TrendPoint last_;  // the last read
  // The earliest and latest time read, while every report has one.
  std::optional<LogTime> earliest_time_;
  std::optional<LogTime> latest_time_;
  // The window of reports: the last window_.reports, oldest at next_.
  std::vector<TrendPoint> ring_;
  size_t next_ = 0;
};

#endif  // TARQUELLON_READER_FIGURES_TREND_H_
