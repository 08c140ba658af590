// trend_test.cc: the window the trend is fitted over, and the trend of
// logs made here: a steady loss, the same with outliers, a flat run with
// noise, and a log without times.
#include "reader/trend.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "reader/presenter.h"

namespace {

// Checks the trend at two levels. The first tests add points straight to TrendPoints and look at
// which of them fit() takes, and per what unit. The later ones build a log's text with logOf, feed
// it through a LogReader into a Presenter, and check the table's last line, the JSON summary, the
// CSV and the gate on a rate. steadyLoss supplies a log whose slope and forecast can be worked out
// by hand. Each run has its own presenter and reader, and calls endFile() and then finish() before
// the results are read.
constexpr uint64_t kMiB = 0x100000;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

// Has no zone, so isoTimeText writes none and instant() is seconds itself.
LogTime at(int64_t seconds) {
  LogTime time;
  time.local = seconds;
  return time;
}

TEST(TrendPoints, FitsOverTheLastHourOrHundredReportsOrAll) {
  struct Case {
    std::string name;
    size_t reports;
    int64_t interval;  // seconds between reports; 0: no times
    TrendUnit unit;
    TrendSpan span;
    size_t inWindow;
    uint64_t first;
  };
  // With 90 reports a minute apart the last is at 5340 s and the hour starts at 1740 s, the time
  // of report 30, which counts: 61 reports. With 101 at 37 s the ring has dropped report 1, but
  // the hour starts at 100 s, between reports 3 (74 s) and 4 (111 s), so the hour decides. With
  // 200 at 10 s the hundred kept span 990 s, so the count does.
  const std::vector<Case> cases = {
      {"all, without times", 30, 0, TrendUnit::report, TrendSpan::all, 30, 1},
      {"the last 100, without times", 150, 0, TrendUnit::report,
       TrendSpan::lastReports, 100, 51},
      {"all, within the hour", 40, 60, TrendUnit::hour, TrendSpan::all, 40, 1},
      {"an hour's reports and the one at its start", 90, 60, TrendUnit::hour,
       TrendSpan::lastHour, 61, 30},
      {"an hour holds more than 100", 200, 10, TrendUnit::hour,
       TrendSpan::lastReports, 100, 101},
      {"the hour ends before the 100th", 101, 37, TrendUnit::hour,
       TrendSpan::lastHour, 98, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TrendPoints points;
    for (size_t i = 0; i < c.reports; ++i) {
      TrendPoint point;
      point.report = i + 1;
      if (c.interval != 0) {
        point.time = at(kStart + static_cast<int64_t>(i) * c.interval);
      }
      // Losing 1 MiB each time makes the slope known: -1 MiB a report, or 3600 / interval times
      // that an hour.
      point.room = 1000 * kMiB - i * kMiB;
      points.add(point);
    }
    EXPECT_EQ(points.timed(), c.interval != 0);
    // Asks per hour in each case; c.unit is report where the fit has to fall back for want of
    // times.
    const Trend trend = points.fit(TrendUnit::hour);
    EXPECT_EQ(trend.unit, c.unit);
    EXPECT_EQ(trend.span, c.span);
    EXPECT_EQ(trend.reports, c.inWindow);
    EXPECT_EQ(trend.firstReport, c.first);
    EXPECT_EQ(trend.lastReport, c.reports);
    const double perReport = -static_cast<double>(kMiB);
    EXPECT_DOUBLE_EQ(trend.fit.slope,
                     c.interval == 0
                         ? perReport
                         : perReport * 3600 / static_cast<double>(c.interval));
  }
}

TEST(TrendPoints, StartsTheHourAfterTimesThatGoBack) {
  // Twenty minutes of reports, then ten more from minute 5 again: the
  // window is the last ten, back to a report later than the last.
  TrendPoints points;
  // i 20 is minute 5 and i 29 is minute 14. Going back from there the scan meets report 20, at
  // minute 19, and stops, though reports 1 to 15 lie in the hour too.
  for (uint64_t i = 0; i < 30; ++i) {
    const int64_t minute =
        i < 20 ? static_cast<int64_t>(i) : static_cast<int64_t>(i) - 15;
    points.add(TrendPoint{i + 1, at(kStart + minute * 60), 900 * kMiB});
  }
  const Trend trend = points.fit(TrendUnit::hour);
  EXPECT_EQ(trend.span, TrendSpan::lastHour);
  EXPECT_EQ(trend.reports, 10u);
  EXPECT_EQ(trend.firstReport, 21u);
}

TEST(TrendPoints, IsPerReportUnlessEveryReportKeptHasATime) {
  TrendPoints points;
  for (uint64_t i = 1; i <= 120; ++i) {
    TrendPoint point{i, at(kStart + static_cast<int64_t>(i) * 60), i * kMiB};
    // Two gaps, so that one outlasts the other: report 120 takes the place of report 20, but
    // report 30 is still held, and the points stay untimed to the end of the loop.
    if (i == 20 || i == 30) point.time.reset();
    points.add(point);
    // One without a time is kept until 100 have come after it.
    EXPECT_EQ(points.timed(), i < 20 || i >= 130) << i;
  }
  EXPECT_EQ(points.fit(TrendUnit::hour).unit, TrendUnit::report);
  // The 20 overwritten points are counted too.
  EXPECT_EQ(points.added(), 120u);
}

// A log of reports whose one region, the room left to map, is rooms[i]
// MiB, each timed interval seconds after the one before from 10:00 (no
// times where interval is 0).
std::string logOf(const std::vector<double> &rooms, int64_t interval) {
  std::string log;
  for (size_t i = 0; i < rooms.size(); ++i) {
    const std::string label =
        interval == 0
            ? "app:"
            : isoTimeText(at(kStart + static_cast<int64_t>(i) * interval));
    // A report is a start line, one region and an end line, each with the label. The region's size
    // is written twice, as text and as the span of its addresses, so both come from the same
    // bytes.
    const auto bytes = static_cast<uint64_t>(rooms[i] * kMiB);
    log += label + " Checking for free address space...\n";
    log += label + "   " + mebibytesText(bytes) + "Mb available from " +
           addressText(0x10000000) + " to " + addressText(0x10000000 + bytes) +
           "\n";
    log += label + " End of address space check\n";
  }
  return log;
}

struct Told {
  std::string line;        // the table's trend line
  nlohmann::json summary;  // JSON's last object
};

Told trendOf(const std::string &log, uint64_t forecast) {
  Told told;
  // The presenter's format is set by its options, so the log is read once for each.
  for (const OutputFormat format : {OutputFormat::table, OutputFormat::json}) {
    ReadOptions options;
    options.format = format;
    options.forecast = forecast;
    std::string out;
    Presenter presenter(
        options, [&out](const std::string &text) { out += text; },
        [](const std::string &) {});
    LogReader reader(&presenter);
    reader.beginFile("log.txt");
    reader.feed(log.data(), log.size());
    reader.endFile();
    presenter.finish();
    // The search starts before the final newline, to find where the last line begins; with no
    // other newline, npos + 1 wraps to 0, the start of out.
    const size_t last = out.rfind('\n', out.size() - 2) + 1;
    if (format == OutputFormat::table) {
      told.line = out.substr(last, out.size() - last - 1);
    } else {
      told.summary = nlohmann::json::parse(out.substr(last));
    }
  }
  return told;
}

// 60 reports a minute apart, losing 3 MiB each from 1500 MiB: 180 MiB an
// hour, and 1323 MiB at the last, 10:59, which falls below 100 MiB 407.67
// reports later, at 17:46:40.
std::vector<double> steadyLoss(size_t reports = 60) {
  std::vector<double> rooms;
  for (size_t i = 0; i < reports; ++i) {
    rooms.push_back(1500 - 3 * static_cast<double>(i));
  }
  return rooms;
}
// 3 MiB a minute, 60 times an hour.
constexpr double kLossPerHour = -180.0 * kMiB;
// The last report is 59 minutes in, and (1323 - 100) / 3 = 407.67 minutes follow: 466.67 minutes,
// or 28000 s, after kStart.
constexpr int64_t kBelow = kStart + 7 * 3600 + 46 * 60 + 40;

TEST(Trend, OfASteadyLossWithItsForecast) {
  struct Case {
    std::string name;
    std::vector<double> rooms;
    int64_t interval;
  };
  std::vector<double> outliers = steadyLoss();
  // Eight of the 60 far off, up and down; the last is not.
  for (const size_t i : {3u, 10u, 17u, 24u, 31u, 38u, 45u, 52u}) {
    // Even places jump up and odd ones down, four of each. The 52 others still make 1326 of the
    // 1770 pairs, so the median of the slopes between pairs stays the steady one.
    outliers[i] = i % 2 == 0 ? 3000 : 20;
  }
  const std::vector<Case> cases = {
      {"a steady loss", steadyLoss(), 60},
      {"the same with outliers", outliers, 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Told told = trendOf(logOf(c.rooms, c.interval), 100 * kMiB);
    const nlohmann::json &summary = told.summary;
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["trend_unit"], "hour");
    EXPECT_EQ(summary["trend_window"], "all");
    EXPECT_EQ(summary["trend_reports"], 60);
    EXPECT_EQ(summary["trend_clear"], true);
    EXPECT_NEAR(summary["trend"].get<double>(), kLossPerHour,
                -kLossPerHour / 100);
    // The loss is negative, so 0.99 of it lies above it: the low end must be under -178.2 MiB/h
    // and the high end over -181.8, which also lets an interval of no width pass.
    EXPECT_LT(summary["trend_low"].get<double>(), kLossPerHour * 0.99);
    EXPECT_GT(summary["trend_high"].get<double>(), kLossPerHour * 1.01);
    // The forecast, within one report's interval.
    const LabelTime below =
        findLabelTime(summary["forecast_time"].get<std::string>());
    // Stops the test if no full date was read, as dated is then not the time to compare.
    ASSERT_EQ(below.kind, LabelTime::Kind::dated);
    EXPECT_NEAR(static_cast<double>(below.dated.instant()),
                static_cast<double>(kBelow), 60);
    // In hours, as the trend's unit is the hour; the minute allowed either way is one report's
    // interval.
    EXPECT_NEAR(summary["forecast_in"].get<double>(), 407.67 / 60, 1.0 / 60);
    EXPECT_EQ(summary["forecast_below"], 100 * kMiB);
    // 44 characters reach just past the rate; what follows, the interval among it, need not be the
    // same with outliers.
    EXPECT_EQ(told.line.substr(0, 44),
              "Trend of the room left to map: -180.0 MiB/h ");
  }
}

TEST(Trend, SaysWhatItFinds) {
  struct Case {
    std::string name;
    std::vector<double> rooms;
    int64_t interval;
    uint64_t forecast;
    bool clear;
    std::string line;  // how it begins
  };
  std::vector<double> noise;  // 800 MiB, and up to 40 more by chance
  uint32_t seed = 12345;
  for (int i = 0; i < 60; ++i) {
    // uint32_t wraps on overflow, so the same 60 values come on each run.
    seed = seed * 1103515245 + 12345;
    // The upper 16 bits, cut to 0 to 3999 and divided by 100, add 0 to 39.99 MiB.
    noise.push_back(800 + (seed >> 16) % 4000 / 100.0);
  }
  std::vector<double> rising;
  std::vector<double> slow;  // 256 bytes less each, 2560 an hour
  for (int i = 0; i < 10; ++i) {
    rising.push_back(100 + 2 * i);
    slow.push_back(3584 - i / 4096.0);
  }
  // The forecasts follow from the rooms. Per report, 407.67 rounds up to 408, and 60 + 408 is
  // report 468. A last room of just 1323 MiB is not yet below 1323, hence one report more, while
  // 1400 is passed already. The slow loss has some 3568 MiB to go at 2560 bytes an hour, about 167
  // years. Three reports losing 100 MiB a minute give -6000 MiB/h, but no interval.
  const std::vector<Case> cases = {
      {"a steady loss", steadyLoss(), 60, 100 * kMiB, true,
       "Trend of the room left to map: -180.0 MiB/h over all 60 reports "
       "(95%: -180.0 MiB to -180.0 MiB); below 100.0 MiB in 6 h 47 min, at "
       "2026-12-18T17:46:40"},
      {"without times, per report", steadyLoss(), 0, 100 * kMiB, true,
       "Trend of the room left to map: -3.00 MiB/report over all 60 reports "
       "(95%: -3.00 MiB to -3.00 MiB); below 100.0 MiB in 408 reports, at "
       "report "
       "468"},
      {"at the size: below it a report later", steadyLoss(), 0, 1323 * kMiB,
       true,
       "Trend of the room left to map: -3.00 MiB/report over all 60 reports "
       "(95%: -3.00 MiB to -3.00 MiB); below 1323 MiB in 1 report, at report "
       "61"},
      {"no size to forecast", steadyLoss(), 0, 0, true,
       "Trend of the room left to map: -3.00 MiB/report over all 60 reports "
       "(95%: -3.00 MiB to -3.00 MiB)"},
      {"below the size already", steadyLoss(), 60, 1400 * kMiB, true,
       "Trend of the room left to map: -180.0 MiB/h over all 60 reports "
       "(95%: -180.0 MiB to -180.0 MiB); below 1400 MiB already"},
      {"rising", rising, 360, 100 * kMiB, true,
       "Trend of the room left to map: 20.00 MiB/h over all 10 reports "
       "(95%: 20.00 MiB to 20.00 MiB); not below 100.0 MiB at this rate"},
      {"too slow to forecast", slow, 360, 16 * kMiB, true,
       "Trend of the room left to map: 0.00 MiB/h over all 10 reports "
       "(95%: 0.00 MiB to 0.00 MiB); below 16.00 MiB in more than 100 years"},
      {"a flat run with noise", noise, 60, 100 * kMiB, false,
       "Trend of the room left to map: no clear trend over all 60 reports "},
      {"too few reports to bound it",
       {900, 800, 700},
       60,
       100 * kMiB,
       false,
       "Trend of the room left to map: no clear trend over all 3 reports "
       "(-6000 MiB/h, 95% interval open: too few reports)"},
      {"one report",
       {900},
       60,
       100 * kMiB,
       false,
       "Trend of the room left to map: too few reports to tell (1)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Told told = trendOf(logOf(c.rooms, c.interval), c.forecast);
    // Compares the beginning only, so a case can leave out figures that depend on the noise.
    EXPECT_EQ(told.line.substr(0, c.line.size()), c.line);
    EXPECT_EQ(told.summary["trend_clear"], c.clear);
  }
}

// Both flags are asked of the presenter after finish(); err gathers what it passes to its second
// callback.
struct Gated {
  bool crossed;
  bool unjudged;
  std::string err;
};

Gated gate(const std::string &log, const std::string &rate) {
  ReadOptions options;
  // The optional needs a value first, as parseRate is given a pointer to it.
  options.failTrend.emplace();
  EXPECT_TRUE(parseRate(rate, &*options.failTrend));
  Gated gated{};
  Presenter presenter(
      options, [](const std::string &) {},
      [&gated](const std::string &text) { gated.err += text; });
  LogReader reader(&presenter);
  reader.beginFile("log.txt");
  reader.feed(log.data(), log.size());
  reader.endFile();
  presenter.finish();
  gated.crossed = presenter.crossedThreshold();
  gated.unjudged = presenter.trendUnjudged();
  return gated;
}

TEST(Trend, GatesOnItsRateAtTheBoundary) {
  // A MiB less each 256 s: 14.0625 MiB an hour, 4096 bytes a second.
  std::vector<double> rooms;
  for (int i = 0; i < 10; ++i) rooms.push_back(1000 - i);
  const std::string steady = logOf(rooms, 256);
  // The same rooms backward, so the room grows by a MiB each 256 s.
  std::vector<double> rising(rooms.rbegin(), rooms.rend());
  // Falling by 3.5 MiB an hour, not clearly.
  const std::vector<double> flat = {903, 900, 904, 899, 902,
                                    898, 903, 899, 901, 900};
  struct Case {
    std::string log;
    std::string rate;
    bool crossed;
  };
  // The limits stand in pairs around one loss: 4096 bytes a second is 245760 a minute, 14745600 an
  // hour and 337.5 MiB a day. The exact rate does not cross and a slightly lower one does, so the
  // loss must be faster than the limit. A rising room, or a fall that is not clear, does not cross
  // even a limit of 0.
  const std::vector<Case> cases = {
      {steady, "14745600/h", false},
      {steady, "14745599/h", true},
      {steady, "14.0625M/h", false},
      {steady, "14M/h", true},
      {steady, "245760/min", false},
      {steady, "245759/min", true},
      {steady, "4096/s", false},
      {steady, "4095/s", true},
      {steady, "337.5M/d", false},
      {steady, "337M/d", true},
      {steady, "1M/report", false},
      {steady, "1048575/report", true},
      {logOf(rooms, 0), "1M/report", false},
      {logOf(rooms, 0), "1048575/report", true},
      {logOf(rising, 256), "0/h", false},
      {logOf(flat, 256), "0/h", false},
      {logOf(flat, 0), "0/report", false},
  };
  for (const Case &c : cases) {
    // Some rates are tried on more than one log, so the trace also tells whether it was steady.
    SCOPED_TRACE(c.rate + (c.log == steady ? " steady" : " other"));
    const Gated gated = gate(c.log, c.rate);
    EXPECT_EQ(gated.crossed, c.crossed);
    EXPECT_FALSE(gated.unjudged);
    // A message comes just with a crossing, so a pass must also be silent.
    EXPECT_EQ(gated.err.empty(), !c.crossed) << gated.err;
  }
  // The limit is repeated as it was given, while the measured 14.0625 is rounded to 14.06.
  EXPECT_EQ(gate(steady, "14M/h").err,
            "tarquellon-read: room left to map lost faster than 14M/h: Trend "
            "of the room left to map: -14.06 MiB/h over all 10 reports (95%: "
            "-14.06 MiB to -14.06 MiB)\n");
  const std::string perReport =
      "tarquellon-read: room left to map lost faster than 1048575/report: "
      "Trend of the room left to map: -1.00 MiB/report over all 10 reports";
  EXPECT_EQ(gate(steady, "1048575/report").err.substr(0, perReport.size()),
            perReport);
}

TEST(Trend, CannotWeighARateInTimeWithoutTimes) {
  std::vector<double> rooms;
  // A plain loss of 10 MiB a report, so it is the missing times that keep the gate from judging
  // it.
  for (int i = 0; i < 10; ++i) rooms.push_back(1000 - 10 * i);
  const Gated gated = gate(logOf(rooms, 0), "1M/h");
  EXPECT_TRUE(gated.unjudged);
  EXPECT_FALSE(gated.crossed);
  EXPECT_EQ(gated.err,
            "tarquellon-read: --fail-trend=1M/h: not every report has a time "
            "to weigh a rate in time by (a rate a report, as 1M/report, needs "
            "none)\n");
}

// A CSV row of fields that need no quotes.
std::vector<std::string> fields(const std::string &row) {
  std::vector<std::string> all;
  // at may equal the size, which lets a last empty field through: "a," gives "a" and "", and an
  // empty row gives one empty field.
  for (size_t at = 0, end = 0; at <= row.size(); at = end + 1) {
    // For the last field find gives npos, cut here to the row's end; at then goes past it and ends
    // the loop.
    end = std::min(row.find(',', at), row.size());
    all.push_back(row.substr(at, end - at));
  }
  return all;
}

TEST(Trend, WritesTheSameFiguresToCsvAsToJson) {
  ReadOptions options;
  options.format = OutputFormat::json;
  options.forecast = 100 * kMiB;
  std::string out;
  Presenter presenter(
      options, [&out](const std::string &text) { out += text; },
      [](const std::string &) {});
  LogReader reader(&presenter);
  reader.beginFile("log.txt");
  // The loss goes on past the times.
  const std::vector<double> rooms = steadyLoss(120);
  // The 100 points kept at the end are reports 21 to 120; the 40 timed ones among them do not make
  // a rate per hour possible.
  const std::string log = logOf({rooms.begin(), rooms.begin() + 60}, 60) +
                          logOf({rooms.begin() + 60, rooms.end()}, 0);
  reader.feed(log.data(), log.size());
  reader.endFile();
  presenter.finish();
  const nlohmann::json summary =
      nlohmann::json::parse(out.substr(out.rfind('\n', out.size() - 2) + 1));
  const std::string csv = presenter.summaryCsv();
  ASSERT_EQ(csv.back(), '\n');
  const size_t headerEnd = csv.find('\n');
  const std::vector<std::string> keys = fields(csv.substr(0, headerEnd));
  // Leaves out the header's newline and the final one, so what remains is the row of values.
  const std::vector<std::string> values =
      fields(csv.substr(headerEnd + 1, csv.size() - headerEnd - 2));
  ASSERT_EQ(keys.size(), values.size());
  // Each column is looked up in summary below, where at() throws for a missing key; JSON has one
  // key more than the CSV has columns.
  EXPECT_EQ(keys.size() + 1, summary.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const nlohmann::json &value = summary.at(keys[i]);
    // null is an empty field, and a string goes without the quotes dump() would add; other values
    // must match the text dump() gives.
    EXPECT_EQ(values[i], value.is_null()     ? ""
                         : value.is_string() ? value.get<std::string>()
                                             : value.dump());
  }
  // The second half has no times: per report, over the last 100.
  EXPECT_EQ(summary["trend_unit"], "report");
  EXPECT_EQ(summary["trend_window"], "last_reports");
  EXPECT_EQ(summary["reports"], 120);
  // The last room is 1500 - 3 * 119 = 1143 MiB, and (1143 - 100) / 3 = 347.67 rounds up to 348
  // reports.
  EXPECT_EQ(summary["forecast_report"], 120 + 348);
}

}  // namespace
