// presented_trend_test.cc: the trend of logs made here, as the reader
// presents and gates on it: a steady loss, the same with outliers, a flat
// run with noise, a log without times, and the reports of the hour in any
// order.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "reader/figures/trend.h"
#include "reader/log/log_reader.h"
#include "reader/presenter.h"
#include "reader/text/figure_text.h"

namespace {

// Builds address-space logs in memory, runs them through a LogReader into a Presenter, and checks
// the trend that comes out as table, JSON, CSV or gate message. Log makers turn lists of rooms
// into report text; runners set the options, feed the text, close the file and call finish()
// before they read a result, since the trend line and the last JSON object end the output.
// Expected values are mostly worked out by hand from the made losses. For noisy reports in mixed
// order, a second, slower calculation supplies them instead.
constexpr uint64_t kMiB = 0x100000;
// Falls on a whole ten seconds, so stretches of 1, 2 or 10 s counted from the epoch also begin at
// 10:00:00 exactly.
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

// Sets the local seconds alone and leaves the rest of the LogTime at its defaults, so made times
// are whole seconds.
LogTime at(int64_t seconds) {
  LogTime time;
  time.local = seconds;
  return time;
}

// A log of reports whose one region, the room left to map, is rooms[i]
// MiB, each timed interval seconds after the one before from 10:00 (no
// times where interval is 0).
std::string logOf(const std::vector<double> &rooms, int64_t interval) {
  std::string log;
  for (size_t i = 0; i < rooms.size(); ++i) {
    // Every line of a log without times has the same label, so nothing in it says how far apart
    // its reports are.
    const std::string label =
        interval == 0
            ? "app:"
            : isoTimeText(at(kStart + static_cast<int64_t>(i) * interval));
    // The size printed and the address range come from this one byte count, so the two agree: 1500
    // MiB runs from 0x10000000 to 0x6DC00000. A fraction of a byte is cut off.
    const auto bytes = static_cast<uint64_t>(rooms[i] * kMiB);
    log += label + " Checking for free address space...\n";
    log += label + "   " + mebibytesText(bytes) + "Mb available from " +
           addressText(0x10000000) + " to " + addressText(0x10000000 + bytes) +
           "\n";
    log += label + " End of address space check\n";
  }
  return log;
}

struct TrendOutput {
  std::string line;        // the table's trend line
  nlohmann::json summary;  // JSON's last object
};

// Reads the same log twice, once per format, with a new Presenter and reader each time, so that
// neither output carries state into the other. A forecast of 0 asks for none. What is written to
// the error sink is dropped here.
TrendOutput trendOf(const std::string &log, uint64_t forecast) {
  TrendOutput printed;
  for (const OutputFormat format : {OutputFormat::table, OutputFormat::json}) {
    ReadOptions options;
    options.format = format;
    options.forecast = forecast;
    std::string out;
    Presenter presenter(
        options, [&out](const std::string &text) { out += text; },
        [](const std::string &) {});
    // Declared after the presenter it points to, so it is destroyed first; the presenter in turn
    // comes after the string its sink appends to.
    LogReader reader(&presenter);
    reader.beginFile("log.txt");
    reader.feed(log.data(), log.size());
    reader.endFile();
    presenter.finish();
    // Finds where the last line starts. The output ends in a newline, so the search begins one
    // character before it; if there is no earlier newline, npos + 1 wraps to 0 and the line starts
    // at the beginning.
    const size_t last = out.rfind('\n', out.size() - 2) + 1;
    if (format == OutputFormat::table) {
      printed.line = out.substr(last, out.size() - last - 1);
    } else {
      printed.summary = nlohmann::json::parse(out.substr(last));
    }
  }
  return printed;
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
// Negative, as a loss is. That turns the comparisons round: 0.99 of it is -178.2 MiB, above it,
// and 1.01 of it is -181.8 MiB, below it.
constexpr double kLossPerHour = -180.0 * kMiB;
constexpr int64_t kBelow = kStart + 7 * 3600 + 46 * 60 + 40;

TEST(Trend, OfASteadyLossWithItsForecast) {
  struct Case {
    std::string name;
    std::vector<double> rooms;
    int64_t interval;
  };
  // The changed indexes take turns between odd and even, so four rooms drop to 20 MiB and four
  // jump to 3000 MiB. The last report keeps its 1323 MiB because the expected forecast is counted
  // from there; an outlier in that place would move it.
  std::vector<double> outliers = steadyLoss();
  // Eight of the 60 far off, up and down; the last is not.
  for (const size_t i : {3u, 10u, 17u, 24u, 31u, 38u, 45u, 52u}) {
    outliers[i] = i % 2 == 0 ? 3000 : 20;
  }
  const std::vector<Case> cases = {
      {"a steady loss", steadyLoss(), 60},
      {"the same with outliers", outliers, 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TrendOutput printed = trendOf(logOf(c.rooms, c.interval), 100 * kMiB);
    const nlohmann::json &summary = printed.summary;
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["trend_unit"], "hour");
    EXPECT_EQ(summary["trend_window"], "all");
    EXPECT_EQ(summary["trend_reports"], 60);
    EXPECT_EQ(summary["trend_clear"], true);
    // One percent of the rate either way, 1.8 MiB an hour. A line fitted by least squares could be
    // pulled by the outliers; both cases must still give the rate of the steady loss.
    EXPECT_NEAR(summary["trend"].get<double>(), kLossPerHour,
                -kLossPerHour / 100);
    // Each bound may lie on the far side of the rate by any amount, but on the near side by at
    // most 1%. The steady run, whose bounds meet at the rate, and the wider interval of the run
    // with outliers therefore both pass.
    EXPECT_LT(summary["trend_low"].get<double>(), kLossPerHour * 0.99);
    EXPECT_GT(summary["trend_high"].get<double>(), kLossPerHour * 1.01);
    // The forecast, within one report's interval.
    const LabelTime below =
        findLabelTime(summary["forecast_time"].get<std::string>());
    // Ends the test if the text is not a dated time, as the instant compared next is read from the
    // dated part.
    ASSERT_EQ(below.kind, LabelTime::Kind::dated);
    EXPECT_NEAR(static_cast<double>(below.dated.instant()),
                static_cast<double>(kBelow), 60);
    // In hours, as the trend's unit is: 407.67 minutes are about 6.79 hours, and the tolerance is
    // one minute.
    EXPECT_NEAR(summary["forecast_in"].get<double>(), 407.67 / 60, 1.0 / 60);
    EXPECT_EQ(summary["forecast_below"], 100 * kMiB);
    // Compares just the 44 characters up to the space after the unit. The interval that follows
    // differs between the two cases.
    EXPECT_EQ(printed.line.substr(0, 44),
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
    seed = seed * 1103515245 + 12345;
    noise.push_back(800 + (seed >> 16) % 4000 / 100.0);
  }
  std::vector<double> rising;
  std::vector<double> slow;    // 256 bytes less each, 2560 an hour
  std::vector<double> tiny;    // 16 bytes less each, 160 an hour
  std::vector<double> hourly;  // a MiB less each 256 s: 14.0625 an hour
  for (int i = 0; i < 10; ++i) {
    rising.push_back(100 + 2 * i);
    slow.push_back(3584 - i / 4096.0);
    tiny.push_back(3584 - i / 65536.0);
    hourly.push_back(1000 - i);
  }
  const std::vector<Case> cases = {
      {"a steady loss", steadyLoss(), 60, 100 * kMiB, true,
       "Trend of the room left to map: -180.0 MiB/h over all 60 reports "
       "across 59 min (95%: -180.0 MiB to -180.0 MiB); below 100.0 MiB in 6 "
       "h 47 min, at "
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
       "across 59 min (95%: -180.0 MiB to -180.0 MiB); below 1400 MiB "
       "already"},
      {"rising", rising, 360, 100 * kMiB, true,
       "Trend of the room left to map: 20.00 MiB/h over all 10 reports "
       "across 54 min (95%: 20.00 MiB to 20.00 MiB); not below 100.0 MiB at "
       "this rate"},
      {"too slow to forecast", slow, 360, 16 * kMiB, true,
       "Trend of the room left to map: 0.00 MiB/h over all 10 reports "
       "across 54 min (95%: 0.00 MiB to 0.00 MiB); below 16.00 MiB in more "
       "than 100 years"},
      {"below the size in exactly an hour", hourly, 256, 1024393216, true,
       "Trend of the room left to map: -14.06 MiB/h over all 10 reports "
       "across 38 min 24 s (95%: -14.06 MiB to -14.06 MiB); below 976.9 MiB in "
       "1 h, at "
       "2026-12-18T11:38:24"},
      {"a loss too small to show", tiny, 360, 16 * kMiB, true,
       "Trend of the room left to map: 0.00 MiB/h over all 10 reports "
       "across 54 min (95%: 0.00 MiB to 0.00 MiB); below 16.00 MiB in more "
       "than 100 years"},
      {"a flat run with noise", noise, 60, 100 * kMiB, false,
       "Trend of the room left to map: no clear trend over all 60 reports "},
      {"too few reports to bound it",
       {900, 800, 700},
       60,
       100 * kMiB,
       false,
       "Trend of the room left to map: no clear trend over all 3 reports "
       "across 2 min (-6000 MiB/h, 95% interval open: too few reports)"},
      {"one report",
       {900},
       60,
       100 * kMiB,
       false,
       "Trend of the room left to map: too few reports to tell (1)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TrendOutput printed = trendOf(logOf(c.rooms, c.interval), c.forecast);
    EXPECT_EQ(printed.line.substr(0, c.line.size()), c.line);
    EXPECT_EQ(printed.summary["trend_clear"], c.clear);
  }
}

struct Gated {
  bool crossed;
  bool unjudged;
  std::string err;
};

// Runs one log with the trend gate set to rate and keeps the error text, the counterpart of
// trendOf, which keeps the normal output. No format or forecast is set, so those stay at their
// defaults.
Gated gate(const std::string &log, const std::string &rate) {
  ReadOptions options;
  // The optional must hold a value before parseRate can write through the reference to it.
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
  // Asked after finish(), when the whole log has been read and the gate's message, if there is
  // one, has been written.
  gated.crossed = presenter.crossedThreshold();
  gated.unjudged = presenter.trendUnjudged();
  return gated;
}

TEST(Trend, GatesOnItsRateAtTheBoundary) {
  // A MiB less each 256 s: 14.0625 MiB an hour, 4096 bytes a second.
  std::vector<double> rooms;
  for (int i = 0; i < 10; ++i) rooms.push_back(1000 - i);
  const std::string steady = logOf(rooms, 256);
  std::vector<double> rising(rooms.rbegin(), rooms.rend());
  // Falling by 3.5 MiB an hour, not clearly.
  const std::vector<double> flat = {903, 900, 904, 899, 902,
                                    898, 903, 899, 901, 900};
  struct Case {
    std::string log;
    std::string rate;
    Verdict verdict;
  };
  constexpr Verdict pass = Verdict::pass;
  constexpr Verdict fail = Verdict::fail;
  const std::vector<Case> cases = {
      {steady, "14745600B/h", pass},
      {steady, "14745599B/h", fail},
      {steady, "14.0625M/h", pass},
      {steady, "14M/h", fail},
      {steady, "245760B/min", pass},
      {steady, "245759B/min", fail},
      {steady, "4096B/s", pass},
      {steady, "4095B/s", fail},
      {steady, "337.5M/d", pass},
      {steady, "337M/d", fail},
      {steady, "1M/report", pass},
      {steady, "1048575B/report", fail},
      {logOf(rooms, 0), "1M/report", pass},
      {logOf(rooms, 0), "1048575B/report", fail},
      {logOf(rising, 256), "0B/h", pass},
      // A fall that is not clear, against no loss at all: its interval
      // reaches both sides.
      {logOf(flat, 256), "0B/h", Verdict::cannotTell},
      {logOf(flat, 0), "0B/report", Verdict::cannotTell},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate + (c.log == steady ? " steady" : " other"));
    const Gated gated = gate(c.log, c.rate);
    EXPECT_EQ(gated.crossed, c.verdict == fail);
    EXPECT_EQ(gated.unjudged, c.verdict == Verdict::cannotTell);
    EXPECT_EQ(gated.err.empty(), c.verdict == pass) << gated.err;
  }
  EXPECT_EQ(
      gate(steady, "14M/h").err,
      "tarquellon-read: room left to map lost faster than 14M/h: Trend "
      "of the room left to map: -14.06 MiB/h over all 10 reports across 38 "
      "min 24 s (95%: "
      "-14.06 MiB to -14.06 MiB)\n");
  const std::string perReport =
      "tarquellon-read: room left to map lost faster than 1048575B/report: "
      "Trend of the room left to map: -1.00 MiB/report over all 10 reports";
  EXPECT_EQ(gate(steady, "1048575B/report").err.substr(0, perReport.size()),
            perReport);
}

TEST(Trend, IsNoPassWhereTooFewReportsToJudge) {
  // 30,000 MiB an hour lost over three reports, or one, is not judged; nor
  // ten reports in one second, one point; five can be.
  struct Case {
    std::string name;
    std::string log;
    std::string rate;
    std::string err;  // "": crossed, and said so
  };
  std::string oneSecond;
  for (int i = 0; i < 10; ++i) {
    const std::string label = "2026-12-18T10:00:00." + std::to_string(i) + " ";
    oneSecond +=
        label + "Checking for free address space...\n" + label + "  " +
        std::to_string(900 - i) + ".000Mb available from 0x10000000 to " +
        addressText(0x10000000 + static_cast<uint64_t>(900 - i) * kMiB) + "\n" +
        label + "End of address space check\n";
  }
  const std::string judged =
      "tarquellon-read: --fail-trend=100M/h: too few "
      "reports to judge the trend by: Trend of the "
      "room left to map: ";
  const std::vector<Case> cases = {
      {"three reports", logOf({1500, 1000, 500}, 60), "100M/h",
       judged + "no clear trend over all 3 reports across 2 min (-29.30 "
                "GiB/h, 95% "
                "interval open: too few reports)\n"},
      {"one report", logOf({1500}, 60), "100M/h",
       judged + "too few reports to tell (1)\n"},
      {"ten in a second", oneSecond, "100M/h",
       judged + "too few reports to tell (10 within 1 s as 1 point, the "
                "lowest of each 1 s)\n"},
      {"four a report", logOf({1600, 1200, 800, 400}, 0), "1M/report",
       "tarquellon-read: --fail-trend=1M/report: too few reports to judge "
       "the trend by: Trend of the room left to map: no clear trend over all "
       "4 reports (-400.0 MiB/report, 95% interval open: too few "
       "reports)\n"},
      {"five", logOf({1500, 1000, 500, 400, 300}, 60), "100M/h", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Gated gated = gate(c.log, c.rate);
    EXPECT_EQ(gated.unjudged, !c.err.empty());
    EXPECT_EQ(gated.crossed, c.err.empty());
    if (c.err.empty()) {
      EXPECT_EQ(gated.err.rfind("tarquellon-read: room left to map lost", 0),
                0u);
    } else {
      EXPECT_EQ(gated.err, c.err);
    }
  }
}

TEST(Trend, CannotWeighARateInTimeWithoutTimes) {
  std::vector<double> rooms;
  // Loses 10 MiB a report over ten reports, a clear trend, so it is the missing times and not the
  // number of reports that prevents a judgement.
  for (int i = 0; i < 10; ++i) rooms.push_back(1000 - 10 * i);
  const Gated gated = gate(logOf(rooms, 0), "1M/h");
  EXPECT_TRUE(gated.unjudged);
  EXPECT_FALSE(gated.crossed);
  EXPECT_EQ(gated.err,
            "tarquellon-read: --fail-trend=1M/h: not every report has a time "
            "to weigh a rate in time by (a rate a report, as 1M/report, needs "
            "none)\n");
}

// A report of the order tests: its time, seconds after 10:00, and its
// room, bytes.
struct Timed {
  int64_t second;
  uint64_t room;
};

// A log of these reports, each of one region, its room.
std::string timedLog(const std::vector<Timed> &reports) {
  std::string log;
  for (const Timed &report : reports) {
    const std::string label = isoTimeText(at(kStart + report.second));
    log += label + " Checking for free address space...\n";
    log += label + "   " + mebibytesText(report.room) + "Mb available from " +
           addressText(0x10000000) + " to " +
           addressText(0x10000000 + report.room) + "\n";
    log += label + " End of address space check\n";
  }
  return log;
}

// Reports at interval seconds over an hour and a half, losing perHour
// bytes an hour from 2000 MiB, with up to 40 MiB more by chance, in whole
// pages.
std::vector<Timed> leaking(int64_t interval, double perHour) {
  std::vector<Timed> reports;
  uint32_t seed = 2026;
  // Includes both ends: 91 reports at 60 s and 5401 at 1 s. The run is longer than an hour, so the
  // first half hour has to be left out of the trend.
  for (int64_t second = 0; second <= 5400; second += interval) {
    seed = seed * 1103515245 + 12345;
    // The chance part is 0 to 10239 pages, just under 40 MiB. The sum is then cut down to a whole
    // page, so equal rooms can occur and the correction for ties has something to do.
    const double room = 2000.0 * kMiB -
                        perHour * static_cast<double>(second) / 3600 +
                        static_cast<double>((seed >> 8) % 10240) * 4096;
    reports.push_back(Timed{second, static_cast<uint64_t>(room / 4096) * 4096});
  }
  return reports;
}

// Sen's slope of the hour before the latest report, worked out plainly:
// each stretch's lowest room (the shortest stretch of 1, 2 or 10 s that
// leaves at most 1000), every two points' slope, and the ranks of the
// interval from Kendall's S, ties in the rooms taken off.
struct Reference {
  double slope = 0;  // bytes an hour
  bool bounded = false;
  double low = 0;
  double high = 0;
  size_t reports = 0;
};

// Needs reports that leave at least two stretches in the hour, as it takes the median of the
// slopes between them. It looks at times and rooms and not at positions in the list, so the order
// of the reports makes no difference to the answer.
Reference reference(const std::vector<Timed> &reports) {
  // The highest time, not that of the last element: in the run whose clock steps back, the last
  // report is not the latest.
  int64_t latest = reports.front().second;
  for (const Timed &report : reports) latest = std::max(latest, report.second);
  std::vector<Timed> hour;
  for (const Timed &report : reports) {
    // A report exactly an hour old still counts, so a report a minute gives 61 and a report a
    // second gives 3601.
    if (report.second >= latest - 3600) hour.push_back(report);
  }
  int64_t earliest = latest;
  for (const Timed &report : hour) earliest = std::min(earliest, report.second);
  int64_t width = 1;
  for (const int64_t w : {1, 2, 10}) {
    width = w;
    // Counts the stretches spanned, not those that hold a report. An hour spans 3601 of 1 s and
    // about 1801 of 2 s, both over 1000, and 361 of 10 s. A report a minute therefore gets 10 s
    // stretches too, with one report in each. Numbering them from the epoch keeps their edges the
    // same whichever report comes first.
    if ((kStart + latest) / w - (kStart + earliest) / w + 1 <= 1000) break;
  }
  std::map<int64_t, Timed> lowest;
  for (const Timed &report : hour) {
    const int64_t stretch = (kStart + report.second) / width;
    const auto found = lowest.find(stretch);
    // For equal rooms the earlier time wins. Without that rule the point's time, and every slope
    // through it, would depend on the order in which the reports came.
    if (found == lowest.end() || report.room < found->second.room ||
        (report.room == found->second.room &&
         report.second < found->second.second)) {
      lowest[stretch] = report;
    }
  }
  std::vector<double> x;
  std::vector<double> y;
  // The map goes through the stretches in time order, and each point keeps its own report's time.
  // So x strictly increases, and no slope below divides by zero.
  for (const auto &stretch : lowest) {
    x.push_back(static_cast<double>(stretch.second.second - latest));
    y.push_back(static_cast<double>(stretch.second.room));
  }
  std::vector<double> slopes;
  for (size_t i = 0; i < x.size(); ++i) {
    for (size_t j = i + 1; j < x.size(); ++j) {
      slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
    }
  }
  std::sort(slopes.begin(), slopes.end());
  const size_t count = slopes.size();
  Reference found;
  found.reports = hour.size();
  // The median, with the two middle slopes averaged when their number is even, turned from bytes a
  // second into bytes an hour.
  found.slope =
      (count % 2 == 1 ? slopes[count / 2]
                      : (slopes[count / 2 - 1] + slopes[count / 2]) / 2) *
      3600;
  std::map<double, double> sameRoom;
  for (const double room : y) sameRoom[room] += 1;
  const auto n = static_cast<double>(x.size());
  double variance = n * (n - 1) * (2 * n + 5);
  // A room that occurs once takes off 1 * 0 * 7 = 0, so only repeated rooms lower the variance.
  for (const auto &same : sameRoom) {
    variance -= same.second * (same.second - 1) * (2 * same.second + 5);
  }
  variance /= 18;
  const double spread = 1.959963984540054 * std::sqrt(variance);
  // Ranks counted from 1 in the sorted slopes, which is why 1 is taken off when they are used as
  // indexes. If either falls outside the list the interval has no such end, and low and high stay
  // 0 with bounded false.
  const double lower = std::round((static_cast<double>(count) - spread) / 2);
  const double upper =
      std::round((static_cast<double>(count) + spread) / 2) + 1;
  found.bounded = lower >= 1 && upper <= static_cast<double>(count);
  if (found.bounded) {
    found.low = slopes[static_cast<size_t>(lower) - 1] * 3600;
    found.high = slopes[static_cast<size_t>(upper) - 1] * 3600;
  }
  return found;
}

struct Weighed {
  nlohmann::json summary;  // JSON's last object
  bool crossed;
  bool unjudged;
};

// The trend of files read one after another, gated at rate.
Weighed weigh(const std::vector<std::string> &files, const std::string &rate,
              WindowOption window = WindowOption{}) {
  ReadOptions options;
  options.format = OutputFormat::json;
  options.window = window;
  options.failTrend.emplace();
  EXPECT_TRUE(parseRate(rate, &*options.failTrend));
  std::string out;
  Presenter presenter(
      options, [&out](const std::string &text) { out += text; },
      [](const std::string &) {});
  LogReader reader(&presenter);
  for (size_t i = 0; i < files.size(); ++i) {
    presenter.beginFile(kStart, true);
    reader.beginFile("app.log." + std::to_string(i + 1));
    reader.feed(files[i].data(), files[i].size());
    reader.endFile();
  }
  presenter.finish();
  return Weighed{
      nlohmann::json::parse(out.substr(out.rfind('\n', out.size() - 2) + 1)),
      presenter.crossedThreshold(), presenter.trendUnjudged()};
}

// The same reports shuffled, in two files either way round, or with the
// last stamped a second before the one before it, weigh as in order: over
// the hour before the latest time (--window=1h), as the reference has it. A
// report a second, losing 298 MiB an hour, is weighed over the whole hour, as
// ten-second stretches.
TEST(Trend, WeighsTheReportsOfTheHourInAnyOrder) {
  struct Run {
    std::string name;
    std::vector<Timed> reports;
  };
  for (const Run &run :
       {Run{"a report a minute, 300 MiB/h", leaking(60, 300.0 * kMiB)},
        Run{"a report a second, 298 MiB/h", leaking(1, 298.0 * kMiB)}}) {
    SCOPED_TRACE(run.name);
    const std::vector<Timed> &inOrder = run.reports;
    std::vector<Timed> shuffled = inOrder;
    uint32_t seed = 7;
    for (size_t i = shuffled.size() - 1; i > 0; --i) {
      seed = seed * 1103515245 + 12345;
      std::swap(shuffled[i], shuffled[(seed >> 8) % (i + 1)]);
    }
    const auto half = static_cast<std::ptrdiff_t>(inOrder.size() / 2);
    const std::string older =
        timedLog({inOrder.begin(), inOrder.begin() + half});
    const std::string newer = timedLog({inOrder.begin() + half, inOrder.end()});
    std::vector<Timed> stepBack = inOrder;
    stepBack.back().second = stepBack[stepBack.size() - 2].second - 1;
    // Shuffled, the times go back again and again, as several writers'
    // would: the same trend, but the gate cannot tell.
    struct Case {
      std::string name;
      std::vector<std::string> files;
      const std::vector<Timed> *reports;
      bool judged;
    };
    const std::vector<Case> cases = {
        {"in order", {timedLog(inOrder)}, &inOrder, true},
        {"shuffled", {timedLog(shuffled)}, &inOrder, false},
        {"two files, the older first", {older, newer}, &inOrder, true},
        {"two files, the newer first", {newer, older}, &inOrder, true},
        {"the clock a second back at the last",
         {timedLog(stepBack)},
         &stepBack,
         true},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      const Reference expected = reference(*c.reports);
      const Weighed weighed = weigh(c.files, "100M/h", WindowOption{3600, 0});
      const nlohmann::json &summary = weighed.summary;
      EXPECT_EQ(weighed.crossed, c.judged);
      EXPECT_EQ(weighed.unjudged, !c.judged);
      EXPECT_EQ(summary["trend_unit"], "hour");
      EXPECT_EQ(summary["trend_window"], "last_time");
      EXPECT_EQ(summary["trend_reports"], expected.reports);
      EXPECT_DOUBLE_EQ(summary["trend"].get<double>(), expected.slope);
      ASSERT_TRUE(expected.bounded);
      EXPECT_DOUBLE_EQ(summary["trend_low"].get<double>(), expected.low);
      EXPECT_DOUBLE_EQ(summary["trend_high"].get<double>(), expected.high);
      EXPECT_LT(expected.high, -100.0 * kMiB);
    }
  }
}

// A CSV row of fields that need no quotes.
std::vector<std::string> fields(const std::string &row) {
  std::vector<std::string> all;
  // Runs while at is no further than the row's end, so a comma at the very end still yields its
  // empty field: "a," gives "a" and "". An empty row gives one empty field.
  for (size_t at = 0, end = 0; at <= row.size(); at = end + 1) {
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
  const std::vector<std::string> values =
      fields(csv.substr(headerEnd + 1, csv.size() - headerEnd - 2));
  ASSERT_EQ(keys.size(), values.size());
  EXPECT_EQ(keys.size() + 1, summary.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const nlohmann::json &value = summary.at(keys[i]);
    EXPECT_EQ(values[i], value.is_null()     ? ""
                         : value.is_string() ? value.get<std::string>()
                                             : value.dump());
  }
  // The second half has no times: per report, over every one.
  EXPECT_EQ(summary["trend_unit"], "report");
  EXPECT_EQ(summary["trend_window"], "all");
  EXPECT_EQ(summary["trend_reports"], 120);
  EXPECT_EQ(summary["reports"], 120);
  EXPECT_EQ(summary["forecast_report"], 120 + 348);
}

// The page draws the forecast only where it is told in the axis's own
// terms: in time where every report has a time, by report where none has;
// not where the reports weighed have times but a report cut off has none,
// and the axis goes by report.
TEST(Trend, ThePageDrawsTheForecastOnTheAxisItIsToldIn) {
  struct Case {
    const char *name;
    std::string log;
    const char *forecast;  // the start of the page's forecast data
  };
  const std::vector<Case> cases = {
      {"every report timed", logOf(steadyLoss(), 60),
       "\"forecast\":{\"from\":[1797591540,"},
      {"no report timed", logOf(steadyLoss(), 0),
       "\"forecast\":{\"from\":[60,"},
      {"an untimed report cut off",
       logOf(steadyLoss(), 60) + "Checking for free address space...\n",
       "\"forecast\":null"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.forecast = 100 * kMiB;
    options.htmlPath = "page.html";
    Presenter presenter(
        options, [](const std::string &) {}, [](const std::string &) {});
    LogReader reader(&presenter);
    reader.beginFile("log.txt");
    reader.feed(c.log.data(), c.log.size());
    reader.endFile();
    presenter.finish();
    const std::string page = presenter.page("log.txt");
    EXPECT_NE(page.find(c.forecast), std::string::npos)
        << page.substr(page.find("\"forecast\":"), 80);
  }
}

}  // namespace
