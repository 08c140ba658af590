// trend.cc: the window of points, and the fit over it.
#include "reader/figures/trend.h"

#include <utility>

namespace {

// Takes points one at a time and fits a line to the room left, against time or against report
// number. The window decides which stores add() feeds: a ring, slots of time, or stretches merged
// as they grow. fit() takes the route in time only while every point had a time, and otherwise
// goes by report number. Both routes thin the points to stretches, each standing at its lowest
// room, and give theilSen() an x counted from the last report, so x is 0 there and negative before
// it.
constexpr double kHour = 3600;

bool earlier(int64_t second, uint32_t nanoseconds, int64_t otherSecond,
             uint32_t otherNanoseconds) {
  return second < otherSecond ||
         (second == otherSecond && nanoseconds < otherNanoseconds);
}

// Later in time; at the same time, of lower room, then earlier in the log.
bool later(const TrendPoint &one, const TrendPoint &other) {
  if (other.time->before(*one.time)) return true;
  if (one.time->before(*other.time)) return false;
  return one.room != other.room ? one.room < other.room
                                : one.report < other.report;
}

// A stretch of one report: it is both the lowest and the first, so KeepLowest can merge it like
// any other.
TrendPoints::Lowest lowestOf(const TrendPoint &point) {
  const int64_t second = point.time->instant();
  const uint32_t nanoseconds = point.time->nanoseconds;
  return TrendPoints::Lowest{second, nanoseconds, point.room,  1,
                             second, nanoseconds, point.report};
}

using TimeStretches = TimeBuckets<TrendPoints::Lowest, TrendPoints::KeepLowest>;

// The fit per hour over the stretches, from the latest report.
Trend fitStretches(const TimeStretches &stretches, const TrendPoint &latest) {
  Trend trend;
  trend.unit = TrendUnit::hour;
  trend.lastReport = latest.report;
  trend.lastRoom = latest.room;
  trend.lastTime = latest.time;
  std::vector<double> x;
  std::vector<double> y;
  const TrendPoints::Lowest *first = nullptr;
  // Whole seconds are subtracted as integers, and nanoseconds become doubles first, since an
  // unsigned difference would wrap. With the latest at 10.9 s, a lowest room at 10.0 s gets x = 0
  // + (0 - 900000000) / 1e9 = -0.9.
  const int64_t end = latest.time->instant();
  for (const auto &stretch : stretches.columns()) {
    // A stretch without reports gives no point; taken as room 0 it would drag the line down.
    if (!stretch) continue;
    trend.reports += static_cast<size_t>(stretch->reports);
    if (first == nullptr ||
        earlier(stretch->firstSecond, stretch->firstNanoseconds,
                first->firstSecond, first->firstNanoseconds)) {
      first = &*stretch;
    }
    // Seconds, exact where the times are whole seconds; per hour below.
    x.push_back(static_cast<double>(stretch->second - end) +
                (static_cast<double>(stretch->nanoseconds) -
                 static_cast<double>(latest.time->nanoseconds)) /
                    1e9);
    y.push_back(static_cast<double>(stretch->room));
  }
  trend.firstReport = first != nullptr ? first->firstReport : latest.report;
  trend.seconds = 0.0;
  if (first != nullptr) {
    trend.seconds = static_cast<double>(end - first->firstSecond) +
                    (static_cast<double>(latest.time->nanoseconds) -
                     static_cast<double>(first->firstNanoseconds)) /
                        1e9;
  }
  trend.points = x.size();
  trend.stretchSeconds = stretches.width();
  trend.fit = theilSen(x, y);
  // x was in seconds, so the slopes are bytes a second until here: 1 MiB lost every 60 s becomes
  // -60 MiB an hour.
  trend.fit.slope *= kHour;
  trend.fit.low *= kHour;
  trend.fit.high *= kHour;
  return trend;
}

// From one time to a later one, in seconds, whole seconds counted exactly.
double secondsBetween(const LogTime &from, const LogTime &to) {
  return static_cast<double>(to.instant() - from.instant()) +
         (static_cast<double>(to.nanoseconds) -
          static_cast<double>(from.nanoseconds)) /
             1e9;
}

// From the earliest point's time to the latest's; none where one has no
// time.
std::optional<double> secondsAcross(const std::vector<TrendPoint> &points) {
  const TrendPoint *earliest = nullptr;
  const TrendPoint *latest = nullptr;
  for (const TrendPoint &point : points) {
    // One point without a time is enough to give up the whole span.
    if (!point.time) return std::nullopt;
    if (earliest == nullptr || point.time->before(*earliest->time)) {
      earliest = &point;
    }
    if (latest == nullptr || latest->time->before(*point.time)) {
      latest = &point;
    }
  }
  if (earliest == nullptr) return std::nullopt;
  return secondsBetween(*earliest->time, *latest->time);
}

}  // namespace

// The lowest room and the earliest report are merged independently, since they may come from
// different reports. Ties go to the earlier time, and for the first report then to the lower
// number, so the order of merging doesn't change the result.
void TrendPoints::KeepLowest::operator()(Lowest &into, Lowest &&from) const {
  into.reports += from.reports;
  if (from.room < into.room ||
      (from.room == into.room &&
       earlier(from.second, from.nanoseconds, into.second, into.nanoseconds))) {
    into.second = from.second;
    into.nanoseconds = from.nanoseconds;
    into.room = from.room;
  }
  if (earlier(from.firstSecond, from.firstNanoseconds, into.firstSecond,
              into.firstNanoseconds) ||
      (from.firstSecond == into.firstSecond &&
       from.firstNanoseconds == into.firstNanoseconds &&
       from.firstReport < into.firstReport)) {
    into.firstSecond = from.firstSecond;
    into.firstNanoseconds = from.firstNanoseconds;
    into.firstReport = from.firstReport;
  }
}

void TrendPoints::KeepReportLowest::operator()(ReportLowest &into,
                                               ReportLowest &&from) const {
  // On equal rooms into stays, which in fitPerReport() is the report read earlier.
  if (from.room < into.room) into = from;
}

TrendPoints::TrendPoints(TrendWindow window)
    : window_(window),
      times_(kTrendPoints, KeepLowest{}),
      order_(kTrendPoints, KeepReportLowest{}) {
  if (window_.reports > kMostWindowReports) {
    window_.reports = kMostWindowReports;
  }
}

void TrendPoints::add(const TrendPoint &point) {
  ++added_;
  last_ = point;
  // Never reset: after one point without a time, the stores in time and the two bounds below stop
  // being updated, and fit() no longer uses them.
  if (!point.time) untimed_ = true;
  if (!untimed_) {
    if (!earliest_time_ || point.time->before(*earliest_time_)) {
      earliest_time_ = point.time;
    }
    if (!latest_time_ || latest_time_->before(*point.time)) {
      latest_time_ = point.time;
    }
  }
  if (window_.reports != 0) {
    if (ring_.size() < window_.reports) {
      ring_.push_back(point);
    } else {
      // The ring is full, so the oldest point gives way: with a window of 100, the 101st point
      // lands in slot 0 and next_ becomes 1.
      ring_[next_] = point;
      next_ = (next_ + 1) % ring_.size();
    }
    return;
  }
  // Before the check for times, so that the fit per report still has every report when some lack
  // one.
  order_.add(point.report, ReportLowest{point.report, point.room});
  if (untimed_) return;
  if (window_.seconds != 0) {
    if (!window_time_) window_time_.emplace(window_.seconds);
    window_time_->add(TimedRoom{*point.time, point.report, point.room});
    return;
  }
  // Kept apart because a stretch remembers only its lowest and first reports, and reports may come
  // out of time order.
  if (!latest_ || later(point, *latest_)) latest_ = point;
  times_.add(point.time->instant(), lowestOf(point));
}

Trend TrendPoints::fit(TrendUnit unit) const {
  // timed() is false before the first point, so fitInTime() has at least one to work from.
  return unit == TrendUnit::hour && timed() ? fitInTime() : fitPerReport();
}

Trend TrendPoints::fitInTime() const {
  if (window_.seconds != 0) {
    TimeStretches stretches(kTrendPoints, KeepLowest{});
    // The slots are merged again to keep within kTrendPoints: an hour's 3601 slots of a second
    // become 361 points of 10 s.
    for (const WindowSlot &slot : window_time_->slots()) {
      stretches.add(
          slot.roomSecond,
          Lowest{slot.roomSecond, slot.roomNanoseconds, slot.room, slot.reports,
                 slot.firstSecond, slot.firstNanoseconds, slot.firstReport});
    }
    const TimedRoom &last = window_time_->latest();
    Trend trend =
        fitStretches(stretches, TrendPoint{last.report, last.time, last.room});
    trend.windowSeconds = window_.seconds;
    // Stays TrendSpan::all while the window has left nothing out.
    if (window_time_->anyBefore()) trend.span = TrendSpan::lastTime;
    return trend;
  }
  if (window_.reports == 0) return fitStretches(times_, *latest_);
  TimeStretches stretches(kTrendPoints, KeepLowest{});
  const TrendPoint *latest = nullptr;
  // Slot order will do here, as later() and the stretches go by time.
  for (const TrendPoint &point : ring_) {
    if (latest == nullptr || later(point, *latest)) latest = &point;
    stretches.add(point.time->instant(), lowestOf(point));
  }
  Trend trend = fitStretches(stretches, *latest);
  if (added_ > ring_.size()) trend.span = TrendSpan::lastReports;
  return trend;
}

Trend TrendPoints::fitPerReport() const {
  Trend trend;
  trend.unit = TrendUnit::report;
  // Without reports there is no first bucket or last report to read below.
  if (added_ == 0) return trend;
  std::vector<ReportLowest> lowest;
  if (window_.reports == 0) {
    for (const auto &bucket : order_.buckets()) lowest.push_back(bucket.item);
    trend.stretchReports = order_.span();
    trend.firstReport = order_.buckets().front().first;
    if (!untimed_) {
      trend.seconds = secondsBetween(*earliest_time_, *latest_time_);
    }
  } else {
    trend.seconds = secondsAcross(ring_);
    // The ring from its oldest, in stretches of as many reports as leave
    // no more than kTrendPoints.
    const size_t held = ring_.size();
    const size_t oldest = held < window_.reports ? 0 : next_;
    // Rounded up: 1000 held reports give stretches of 1, and 1001 give stretches of 2, so 501
    // points. held is at least 1 here, so span is never 0.
    const uint64_t span = (held + kTrendPoints - 1) / kTrendPoints;
    for (size_t i = 0; i < held; ++i) {
      const TrendPoint &point = ring_[(oldest + i) % held];
      const ReportLowest item{point.report, point.room};
      // True at i = 0, so lowest.back() exists when the other branch runs.
      if (i % span == 0) {
        lowest.push_back(item);
      } else {
        KeepReportLowest{}(lowest.back(), ReportLowest{item});
      }
    }
    trend.stretchReports = span;
    trend.firstReport = ring_[oldest].report;
    if (added_ > held) trend.span = TrendSpan::lastReports;
  }
  std::vector<double> x;
  std::vector<double> y;
  for (const ReportLowest &item : lowest) {
    // Converted before subtracting, as the unsigned difference would wrap for every report
    // numbered below the last.
    x.push_back(static_cast<double>(item.report) -
                static_cast<double>(last_.report));
    y.push_back(static_cast<double>(item.room));
  }
  trend.reports =
      window_.reports == 0 ? static_cast<size_t>(added_) : ring_.size();
  trend.points = x.size();
  // The last read, which need not be the latest in time that fitStretches() reports.
  trend.lastReport = last_.report;
  trend.lastRoom = last_.room;
  trend.lastTime = last_.time;
  trend.fit = theilSen(x, y);
  return trend;
}
