// trend_text_test.cc: the forecast and the trend's words at their edges: a
// fraction of a second, the far-off bound, a room below already, too few
// whole reports.
#include "reader/rows/trend_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"

namespace {

constexpr uint64_t kMiB = 0x100000;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

// A clear trend per hour losing lossPerHour bytes, its last report at
// kStart plus nanoseconds with lastRoom bytes left.
Trend fallingTrend(double lossPerHour, uint64_t lastRoom,
                   uint32_t nanoseconds) {
  Trend trend;
  trend.unit = TrendUnit::hour;
  trend.reports = 10;
  trend.lastReport = 10;
  trend.lastRoom = lastRoom;
  trend.fit.slopes = 45;
  trend.fit.slope = -lossPerHour;
  trend.fit.bounded = true;
  trend.fit.low = -lossPerHour * 1.1;
  trend.fit.high = -lossPerHour * 0.9;
  LogTime time;
  time.local = kStart;
  time.nanoseconds = nanoseconds;
  time.zone = LogTime::Zone::utc;
  trend.lastTime = time;
  return trend;
}

TEST(TrendText, ForecastAtItsEdges) {
  struct Case {
    const char *name;
    Trend trend;
    uint64_t below;
    Forecast::Kind kind;
    const char *at;      // the forecast's time, "" for none
    const char *inJson;  // forecast_in as JSON writes it
  };
  // 100 years of 365.25 days: 876,600 hours, against 876,000 of 365 days.
  const uint64_t kHours = 876300;
  const std::vector<Case> cases = {
      {"an hour after a report at .6 s",
       fallingTrend(kMiB, 11 * kMiB, 600000000), 10 * kMiB,
       Forecast::Kind::later, "2026-12-18T11:00:01Z", "1.0"},
      {"an hour after a report at .4 s",
       fallingTrend(kMiB, 11 * kMiB, 400000000), 10 * kMiB,
       Forecast::Kind::later, "2026-12-18T11:00:00Z", "1.0"},
      {"below already", fallingTrend(kMiB, 9 * kMiB, 0), 10 * kMiB,
       Forecast::Kind::already, "", "0"},
      {"99.97 years away", fallingTrend(1, 1000 + kHours, 0), 1000,
       Forecast::Kind::later, "", "876300.0"},
      {"100.01 years away", fallingTrend(1, 1000 + 876700, 0), 1000,
       Forecast::Kind::farOff, "", "null"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Forecast forecast = forecastOf(c.trend, c.below);
    EXPECT_EQ(forecast.kind, c.kind);
    if (*c.at != '\0') {
      ASSERT_TRUE(forecast.at);
      EXPECT_EQ(isoTimeText(*forecast.at), c.at);
    }
    std::string json;
    appendTrendJson(&json, 10, c.trend, forecast);
    const nlohmann::json object = nlohmann::json::parse(json);
    EXPECT_EQ(object["forecast_in"], nlohmann::json::parse(c.inJson));
  }
}

// The line says "whole reports" where some were not whole and left out.
TEST(TrendText, TheLineSaysWhereOnlyWholeReportsCount) {
  struct Case {
    const char *name;
    size_t slopes;
    bool wholeOnly;
    const char *words;
  };
  const Case cases[] = {
      {"none to fit, some not whole", 0, true, "too few whole reports to tell"},
      {"none to fit", 0, false, "too few reports to tell"},
      {"fitted, some not whole", 1, true, "over all 1 whole reports"},
      {"fitted", 1, false, "over all 1 reports"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Trend trend;
    trend.reports = 1;
    trend.points = 1;
    trend.fit.slopes = c.slopes;
    const std::string line = trendLine(trend, Forecast(), c.wholeOnly);
    EXPECT_NE(line.find(c.words), std::string::npos) << line;
  }
}

// What the line says it weighed: the window, the reports, the time they
// cover where they have times, and the points where reports share them;
// the same in the JSON's trend_seconds.
TEST(TrendText, TheLineSaysWhatItWeighed) {
  struct Case {
    const char *name;
    TrendSpan span;
    TrendUnit unit;
    size_t reports;
    size_t points;
    std::optional<double> seconds;
    size_t slopes;
    bool wholeOnly;
    const char *words;  // from "over" or "too few" to the interval
    const char *secondsJson;
  };
  const std::optional<double> untimed;
  const Case cases[] = {
      {"all, untimed", TrendSpan::all, TrendUnit::report, 433, 433, untimed, 9,
       false, "over all 433 reports (", "null"},
      {"all, three days", TrendSpan::all, TrendUnit::hour, 433, 433,
       3 * 86400.0, 9, false, "over all 433 reports across 3 d (", "259200.0"},
      {"all, as fewer points", TrendSpan::all, TrendUnit::hour, 3601, 361,
       3600.0, 9, false,
       "over all 3601 reports across 1 h as 361 points, the lowest of each "
       "10 s (",
       "3600.0"},
      {"the last N, timed", TrendSpan::lastReports, TrendUnit::hour, 50, 50,
       15000.0, 9, false, "over the last 50 reports across 4 h 10 min (",
       "15000.0"},
      {"the last N, untimed, as fewer points", TrendSpan::lastReports,
       TrendUnit::report, 5000, 1000, untimed, 9, false,
       "over the last 5000 reports as 1000 points, the lowest of each 5 "
       "reports (",
       "null"},
      {"the last hour", TrendSpan::lastTime, TrendUnit::hour, 61, 61, 3570.0, 9,
       false, "over the last 1 h's 61 reports across 59 min 30 s (", "3570.0"},
      {"per report, timed", TrendSpan::all, TrendUnit::report, 60, 60, 7200.0,
       9, false, "over all 60 reports across 2 h (", "7200.0"},
      {"whole ones", TrendSpan::all, TrendUnit::hour, 10, 10, 9 * 3600.0, 9,
       true, "over all 10 whole reports across 9 h (", "32400.0"},
      {"a second exactly", TrendSpan::all, TrendUnit::hour, 2, 2, 1.0, 1, false,
       "over all 2 reports across 1 s (", "1.0"},
      {"less than a second, one point", TrendSpan::all, TrendUnit::hour, 10, 1,
       0.9, 0, false,
       "too few reports to tell (10 within 1 s as 1 point, the lowest of "
       "each 1 s)",
       "0.9"},
      {"one report, timed", TrendSpan::all, TrendUnit::hour, 1, 1, 0.0, 0,
       false, "too few reports to tell (1)", "0.0"},
      {"two at one time", TrendSpan::all, TrendUnit::report, 2, 2, 0.0, 1,
       false, "over all 2 reports within 1 s (", "0.0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Trend trend;
    trend.span = c.span;
    trend.unit = c.unit;
    trend.windowSeconds = 3600;
    trend.reports = c.reports;
    trend.points = c.points;
    trend.stretchSeconds = 10;
    trend.stretchReports = 5;
    if (c.points == 1) trend.stretchSeconds = 1;
    trend.seconds = c.seconds;
    trend.fit.slopes = c.slopes;
    trend.fit.slope = -kMiB;
    trend.fit.bounded = c.slopes > 1;
    trend.fit.low = -2.0 * kMiB;
    trend.fit.high = -0.5 * kMiB;
    const std::string line = trendLine(trend, Forecast(), c.wholeOnly);
    const std::string words = c.words;
    const size_t at = line.find(words);
    ASSERT_NE(at, std::string::npos) << line;
    // Nothing else said of the window: the words run to the rate's
    // interval, or end the line.
    EXPECT_TRUE(words.back() == '(' || at + words.size() == line.size())
        << line;
    std::string json;
    appendTrendJson(&json, c.reports, trend, Forecast());
    EXPECT_EQ(nlohmann::json::parse(json)["trend_seconds"],
              nlohmann::json::parse(c.secondsJson));
    const std::string csv = trendCsv(c.reports, trend, Forecast());
    EXPECT_NE(csv.find("trend_reports,trend_seconds,"), std::string::npos);
  }
}

}  // namespace
