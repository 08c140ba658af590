// trend.cc: the window of points, and the fit over it.
#include "reader/trend.h"

// Keeps the newest reports in a ring and fits a line of room against time or report number over
// them. add() fills the ring, then overwrites the oldest entry at next_; fit() unrolls it from
// there, cuts it to the last hour where timed() allows, and passes both axes to theilSen, with x
// counted from the last report.
void TrendPoints::add(const TrendPoint &point) {
  ++added_;
  if (ring_.size() < kTrendReports) {
    ring_.push_back(point);
    return;
  }
  ring_[next_] = point;
  next_ = (next_ + 1) % kTrendReports;
}

bool TrendPoints::timed() const {
  for (const TrendPoint &point : ring_) {
    if (!point.time) return false;
  }
  return !ring_.empty();
}

Trend TrendPoints::fit(TrendUnit unit) const {
  Trend trend;
  if (unit == TrendUnit::hour && !timed()) unit = TrendUnit::report;
  trend.unit = unit;
  if (ring_.empty()) return trend;
  // Oldest first.
  std::vector<const TrendPoint *> points;
  for (size_t i = 0; i < ring_.size(); ++i) {
    // While the ring is still filling next_ is 0, so this order holds then too.
    points.push_back(&ring_[(next_ + i) % ring_.size()]);
  }
  const TrendPoint &last = *points.back();
  size_t first = 0;
  trend.span = added_ > points.size() ? TrendSpan::lastReports : TrendSpan::all;
  if (timed()) {
    // Back from the last report while the reports lie in the hour before it.
    const LogTime end = *last.time;
    LogTime start = end;
    start.local -= kTrendSeconds;
    size_t begin = points.size() - 1;
    // Stops at the first report outside the hour, even if older ones lie inside: a time later than
    // the last marks where the clock went back.
    while (begin > 0 && !points[begin - 1]->time->before(start) &&
           !end.before(*points[begin - 1]->time)) {
      --begin;
    }
    // The hour cut off more than the count did, so it is named instead.
    if (begin > 0) trend.span = TrendSpan::lastHour;
    first = begin;
    trend.lastTime = end;
  }
  std::vector<double> x;
  std::vector<double> y;
  for (size_t i = first; i < points.size(); ++i) {
    const TrendPoint &point = *points[i];
    if (unit == TrendUnit::hour) {
      // Seconds, exact where the times are whole seconds; per hour below.
      x.push_back(
          static_cast<double>(point.time->instant() - last.time->instant()) +
          (static_cast<double>(point.time->nanoseconds) -
           static_cast<double>(last.time->nanoseconds)) /
              1e9);
    } else {
      x.push_back(static_cast<double>(point.report) -
                  static_cast<double>(last.report));
    }
    y.push_back(static_cast<double>(point.room));
  }
  trend.reports = x.size();
  trend.firstReport = points[first]->report;
  trend.lastReport = last.report;
  trend.lastRoom = last.room;
  trend.fit = theilSen(x, y);
  if (unit == TrendUnit::hour) {
    constexpr double kHour = kTrendSeconds;
    trend.fit.slope *= kHour;
    trend.fit.low *= kHour;
    trend.fit.high *= kHour;
  }
  return trend;
}
