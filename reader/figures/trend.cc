// trend.cc: the windows of points, and the fit over each.
#include "reader/figures/trend.h"

#include "reader/figures/time_buckets.h"

namespace {

// A stretch of time's lowest room, and the reports in it.
struct Lowest {
  int64_t second = 0;
  uint32_t nanoseconds = 0;
  uint64_t room = 0;
  uint64_t reports = 0;
};

// Equal rooms go to the earlier time, down to the nanosecond, so the item kept is the same in
// whatever order TimeBuckets merges. The reports are summed whichever wins.
struct KeepLowest {
  void operator()(Lowest &into, Lowest &&from) const {
    into.reports += from.reports;
    if (from.room < into.room ||
        (from.room == into.room && (from.second < into.second ||
                                    (from.second == into.second &&
                                     from.nanoseconds < into.nanoseconds)))) {
      into.second = from.second;
      into.nanoseconds = from.nanoseconds;
      into.room = from.room;
    }
  }
};

}  // namespace

// One point without a time ends the feeding of hour_ for good, while the ring takes every point,
// so a fit per report can still be made.
void TrendPoints::add(const TrendPoint &point) {
  ++added_;
  if (!point.time) {
    untimed_ = true;
  } else if (!untimed_) {
    hour_.add(TimedRoom{*point.time, point.report, point.room});
  }
  if (ring_.size() < kTrendReports) {
    ring_.push_back(point);
    return;
  }
  // Once the ring is full, next_ is the slot of the oldest point, which the new one replaces.
  ring_[next_] = point;
  next_ = (next_ + 1) % kTrendReports;
}

Trend TrendPoints::fit(TrendUnit unit) const {
  return unit == TrendUnit::hour && timed() ? fitInTime() : fitPerReport();
}

Trend TrendPoints::fitInTime() const {
  Trend trend;
  trend.unit = TrendUnit::hour;
  const TimedRoom &last = hour_.latest();
  trend.span = hour_.anyBefore() ? TrendSpan::lastHour : TrendSpan::all;
  trend.lastReport = last.report;
  trend.lastRoom = last.room;
  trend.lastTime = last.time;
  // Bounds the points given to theilSen, whose work grows with the square of their number.
  TimeBuckets<Lowest, KeepLowest> stretches(kTrendPoints, KeepLowest{});
  const WindowSecond *first = nullptr;
  // Kept in a variable because first points into it after the loop.
  const std::vector<WindowSecond> seconds = hour_.seconds();
  for (const WindowSecond &second : seconds) {
    stretches.add(second.second, Lowest{second.second, second.roomNanoseconds,
                                        second.room, second.reports});
    trend.reports += static_cast<size_t>(second.reports);
    // The earliest report is sought by its own nanoseconds, as the lowest room of that second may
    // have come later.
    if (first == nullptr || second.second < first->second ||
        (second.second == first->second &&
         second.firstNanoseconds < first->firstNanoseconds)) {
      first = &second;
    }
  }
  trend.firstReport = first != nullptr ? first->firstReport : last.report;
  std::vector<double> x;
  std::vector<double> y;
  const int64_t end = last.time.instant();
  for (const std::optional<Lowest> &stretch : stretches.columns()) {
    // A stretch without reports gives no point, rather than a room of 0.
    if (!stretch) continue;
    // Seconds, exact where the times are whole seconds; per hour below.
    x.push_back(static_cast<double>(stretch->second - end) +
                (static_cast<double>(stretch->nanoseconds) -
                 static_cast<double>(last.time.nanoseconds)) /
                    1e9);
    y.push_back(static_cast<double>(stretch->room));
  }
  trend.points = x.size();
  trend.stretchSeconds = stretches.width();
  trend.fit = theilSen(x, y);
  constexpr double kHour = kTrendSeconds;
  // Scaling by a positive number after the fit keeps the signs, so clear() answers the same.
  trend.fit.slope *= kHour;
  trend.fit.low *= kHour;
  trend.fit.high *= kHour;
  return trend;
}

Trend TrendPoints::fitPerReport() const {
  Trend trend;
  trend.unit = TrendUnit::report;
  if (ring_.empty()) return trend;
  trend.span = added_ > ring_.size() ? TrendSpan::lastReports : TrendSpan::all;
  // A full ring starts at next_, and its newest point is in the slot before that, wrapping round.
  const size_t oldest = ring_.size() < kTrendReports ? 0 : next_;
  const TrendPoint &first = ring_[oldest];
  const TrendPoint &last = ring_[(oldest + ring_.size() - 1) % ring_.size()];
  std::vector<double> x;
  std::vector<double> y;
  // Slot order need not be age order: a pair's slope is the same whichever point comes first.
  for (const TrendPoint &point : ring_) {
    // Counted back from the last report: 7 against 10 gives -3.
    x.push_back(static_cast<double>(point.report) -
                static_cast<double>(last.report));
    y.push_back(static_cast<double>(point.room));
  }
  trend.reports = ring_.size();
  trend.points = ring_.size();
  trend.firstReport = first.report;
  trend.lastReport = last.report;
  trend.lastRoom = last.room;
  trend.lastTime = last.time;
  trend.fit = theilSen(x, y);
  return trend;
}
