// trend_text_test.cc: the forecast and the trend's words at their edges: a
// fraction of a second, the far-off bound, a room below already, too few
// whole reports.
#include "reader/rows/trend_text.h"

#include <cstdint>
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

}  // namespace
