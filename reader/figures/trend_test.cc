// trend_test.cc: the window the trend is fitted over: every report, the
// latest stretch of time or the last reports, and the lowest room of each
// stretch.
#include "reader/figures/trend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr uint64_t kMiB = 0x100000;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

LogTime at(int64_t seconds) {
  LogTime time;
  time.local = seconds;
  return time;
}

TEST(TrendPoints, FitsOverEveryReportOrTheWindowAskedFor) {
  constexpr TrendWindow all{};
  constexpr TrendWindow hour{3600, 0};
  constexpr TrendWindow hundred{0, 100};
  struct Case {
    std::string name;
    TrendWindow window;
    size_t reports;
    int64_t interval;  // seconds between reports; 0: no times
    TrendUnit unit;
    TrendSpan span;
    size_t inWindow;
    uint64_t first;
    size_t points;  // weighed in time
  };
  const std::vector<Case> cases = {
      {"no report", all, 0, 0, TrendUnit::report, TrendSpan::all, 0, 0, 0},
      {"all, without times", all, 30, 0, TrendUnit::report, TrendSpan::all, 30,
       1, 30},
      {"all 150, without times", all, 150, 0, TrendUnit::report, TrendSpan::all,
       150, 1, 150},
      {"the last 100, without times", hundred, 150, 0, TrendUnit::report,
       TrendSpan::lastReports, 100, 51, 100},
      {"all, within the hour", all, 40, 60, TrendUnit::hour, TrendSpan::all, 40,
       1, 40},
      {"an hour to the second", hour, 61, 60, TrendUnit::hour, TrendSpan::all,
       61, 1, 61},
      {"an hour's reports and the one at its start", hour, 90, 60,
       TrendUnit::hour, TrendSpan::lastTime, 61, 30, 61},
      {"every one of 90 minutes", all, 90, 60, TrendUnit::hour, TrendSpan::all,
       90, 1, 90},
      {"the last 100 in time", hundred, 200, 10, TrendUnit::hour,
       TrendSpan::lastReports, 100, 101, 100},
      {"a report a second for 1000 s, one a point", all, 1000, 1,
       TrendUnit::hour, TrendSpan::all, 1000, 1, 1000},
      {"one more, two a point", all, 1001, 1, TrendUnit::hour, TrendSpan::all,
       1001, 1, 501},
      {"a report a second for two hours, ten a point", all, 7200, 1,
       TrendUnit::hour, TrendSpan::all, 7200, 1, 720},
      {"the last hour of two, a report a second", hour, 7200, 1,
       TrendUnit::hour, TrendSpan::lastTime, 3601, 3600, 361},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TrendPoints points(c.window);
    for (size_t i = 0; i < c.reports; ++i) {
      TrendPoint point;
      point.report = i + 1;
      if (c.interval != 0) {
        point.time = at(kStart + static_cast<int64_t>(i) * c.interval);
      }
      point.room = 10000 * kMiB - i * kMiB;
      points.add(point);
    }
    EXPECT_EQ(points.timed(), c.interval != 0);
    const Trend trend = points.fit(TrendUnit::hour);
    EXPECT_EQ(trend.unit, c.unit);
    EXPECT_EQ(trend.span, c.span);
    EXPECT_EQ(trend.reports, c.inWindow);
    EXPECT_EQ(trend.points, c.points);
    EXPECT_EQ(trend.firstReport, c.first);
    EXPECT_EQ(trend.lastReport, c.reports);
    // The time from the first report weighed to the last, where timed.
    const auto across = [&c](size_t weighed) {
      return static_cast<double>(weighed - 1) * static_cast<double>(c.interval);
    };
    if (c.interval != 0) {
      ASSERT_TRUE(trend.seconds);
      EXPECT_DOUBLE_EQ(*trend.seconds, across(c.inWindow));
    } else {
      EXPECT_FALSE(trend.seconds);
    }
    // Each stretch's lowest room is its last report's: on the same line.
    const double perReport = -static_cast<double>(kMiB);
    if (c.reports > 1) {
      EXPECT_DOUBLE_EQ(
          trend.fit.slope,
          c.interval == 0 ? perReport
                          : perReport * 3600 / static_cast<double>(c.interval));
    }
    // Per report, in the order read: all, or the last 100.
    const Trend perReports = points.fit(TrendUnit::report);
    const bool last100 = c.window.reports == 100 && c.reports > 100;
    EXPECT_EQ(perReports.unit, TrendUnit::report);
    EXPECT_EQ(perReports.span,
              last100 ? TrendSpan::lastReports : TrendSpan::all);
    EXPECT_EQ(perReports.reports, last100 ? 100 : c.reports);
    EXPECT_EQ(perReports.firstReport, last100         ? c.reports - 99
                                      : c.reports > 0 ? 1
                                                      : 0);
    if (c.reports > 1) {
      EXPECT_DOUBLE_EQ(perReports.fit.slope, perReport);
    }
    if (c.interval != 0) {
      ASSERT_TRUE(perReports.seconds);
      EXPECT_DOUBLE_EQ(*perReports.seconds, across(perReports.reports));
    } else {
      EXPECT_FALSE(perReports.seconds);
    }
  }
}

TEST(TrendPoints, WeighsARunOfAnyLengthAsAtMostAThousandPoints) {
  // Three days at a report a minute; then untimed, 5000 reports, per
  // report in stretches of 8.
  TrendPoints timed;
  TrendPoints untimed;
  for (uint64_t i = 0; i < 3 * 1440; ++i) {
    timed.add(TrendPoint{i + 1, at(kStart + static_cast<int64_t>(i) * 60),
                         (10000 - i) * kMiB});
  }
  for (uint64_t i = 0; i < 5000; ++i) {
    untimed.add(TrendPoint{i + 1, std::nullopt, (10000 - i) * kMiB});
  }
  const Trend days = timed.fit(TrendUnit::hour);
  EXPECT_EQ(days.span, TrendSpan::all);
  EXPECT_EQ(days.reports, 3u * 1440);
  EXPECT_LE(days.points, kTrendPoints);
  EXPECT_EQ(days.stretchSeconds, 600);
  EXPECT_DOUBLE_EQ(days.fit.slope, -60.0 * kMiB);
  const Trend reports = untimed.fit(TrendUnit::hour);
  EXPECT_EQ(reports.reports, 5000u);
  EXPECT_LE(reports.points, kTrendPoints);
  EXPECT_EQ(reports.stretchReports, 8u);
  EXPECT_DOUBLE_EQ(reports.fit.slope, -1.0 * kMiB);
}

TEST(TrendPoints, KeepsTheLowestRoomOfEachStretchAndTheLatestReport) {
  // Reports within a second, the latest first: the stretch keeps the
  // lowest room, the earliest of two equal ones; the last report is the
  // latest in time, of two at that time the one of lower room; the first,
  // the earliest.
  TrendPoints points;
  TrendPoints lastHundred(TrendWindow{0, 100});
  const auto add = [&](uint64_t report, int64_t second, uint32_t nanoseconds,
                       uint64_t room) {
    LogTime time = at(kStart + second);
    time.nanoseconds = nanoseconds;
    points.add(TrendPoint{report, time, room * kMiB});
    lastHundred.add(TrendPoint{report, time, room * kMiB});
  };
  add(1, 10, 900000000, 500);
  add(2, 10, 0, 400);
  add(3, 10, 500000000, 400);
  add(4, 10, 200000000, 600);
  add(5, 0, 500000000, 800);
  add(6, 0, 0, 700);
  add(7, 10, 900000000, 450);
  const Trend trend = points.fit(TrendUnit::hour);
  EXPECT_EQ(trend.reports, 7u);
  EXPECT_EQ(trend.points, 2u);
  EXPECT_EQ(trend.firstReport, 6u);
  EXPECT_EQ(trend.lastReport, 7u);
  EXPECT_EQ(trend.lastRoom, 450 * kMiB);
  ASSERT_TRUE(trend.lastTime);
  EXPECT_EQ(trend.lastTime->nanoseconds, 900000000u);
  // 700 MiB at 0 s and 400 at 10 s, from 10.9 s.
  const double slope = -300.0 * kMiB / 10 * 3600;
  EXPECT_NEAR(trend.fit.slope, slope, -slope * 1e-9);
  // From the earliest report, the sixth, to the latest, in time or per
  // report alike.
  for (const Trend &each :
       {trend, points.fit(TrendUnit::report), lastHundred.fit(TrendUnit::hour),
        lastHundred.fit(TrendUnit::report)}) {
    ASSERT_TRUE(each.seconds);
    EXPECT_NEAR(*each.seconds, 10.9, 1e-9);
  }
}

TEST(TrendPoints, IsPerReportOnceAReportHasNoTime) {
  TrendPoints points;
  // The last 100 reports cover a time once the one without leaves them.
  TrendPoints lastHundred(TrendWindow{0, 100});
  for (uint64_t i = 1; i <= 120; ++i) {
    TrendPoint point{i, at(kStart + static_cast<int64_t>(i) * 60), i * kMiB};
    if (i == 20) point.time.reset();
    points.add(point);
    lastHundred.add(point);
    EXPECT_EQ(points.timed(), i < 20) << i;
    EXPECT_EQ(lastHundred.fit(TrendUnit::hour).seconds.has_value(),
              i < 20 || i > 119)
        << i;
  }
  EXPECT_DOUBLE_EQ(*lastHundred.fit(TrendUnit::hour).seconds, 99 * 60.0);
  EXPECT_EQ(points.fit(TrendUnit::hour).unit, TrendUnit::report);
  EXPECT_FALSE(points.fit(TrendUnit::hour).seconds);
  EXPECT_EQ(points.added(), 120u);
}

}  // namespace
