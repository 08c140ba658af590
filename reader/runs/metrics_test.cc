// metrics_test.cc: runs and writers' series made here written as
// Prometheus' text format: the samples each has, their labels' escapes,
// the gates' verdicts, and what a run without a time, without a report or
// named twice writes.
#include "reader/runs/metrics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/judge/series_judge.h"
#include "reader/runs/gate_verdict.h"
#include "reader/runs/series_tracker.h"

namespace {

constexpr uint64_t kMiB = 0x100000;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00Z

struct Step {
  uint64_t roomMiB;
  ReportStatus status = ReportStatus::whole;
};

// A run of one report a minute (none timed where timed is false), its
// total twice its room.
void addRun(RunTracker *tracker, const std::string &file,
            const std::vector<Step> &steps, bool timed = true) {
  tracker->beginFile(file);
  uint64_t number = 0;
  for (const Step &step : steps) {
    LogReport report;
    report.number = ++number;
    report.file = file;
    report.line = number * 3;
    report.status = step.status;
    ReportFigures figures;
    figures.largestSize = step.roomMiB * kMiB;
    figures.mappable = figures.largestSize;
    figures.total = 2 * figures.largestSize;
    if (timed) {
      LogTime time;
      time.local = kStart + static_cast<int64_t>(number) * 60;
      time.zone = LogTime::Zone::utc;
      figures.time = time;
    }
    tracker->report(report, figures);
  }
  tracker->endFile(!steps.empty());
}

// A run losing 10 MiB a minute over ten reports, from 1000 MiB.
std::vector<Step> losing() {
  std::vector<Step> steps;
  for (uint64_t i = 0; i < 10; ++i) steps.push_back({1000 - 10 * i});
  return steps;
}

// The value of the sample whose name and labels are `series`, if any.
std::optional<std::string> sample(const std::string &text,
                                  const std::string &series) {
  const std::string start = "\n" + series + " ";
  const size_t at = ("\n" + text).find(start);
  if (at == std::string::npos) return std::nullopt;
  const size_t from = at + start.size() - 1;
  return text.substr(from, text.find('\n', from) - from);
}

TEST(Metrics, EachFigureOfARunInBaseUnits) {
  ReadOptions options;
  options.forecast = 900 * kMiB;
  RunTracker tracker(options);
  addRun(&tracker, "soak.log", losing());
  const std::string text = metricsText(tracker.runs(), MetricGates{});
  const std::string file = "{file=\"soak.log\"}";
  struct Case {
    std::string name;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"tarquellon_room_left_to_map_bytes", std::to_string(910 * kMiB)},
      {"tarquellon_largest_free_block_bytes", std::to_string(910 * kMiB)},
      {"tarquellon_total_listed_bytes", std::to_string(1820 * kMiB)},
      {"tarquellon_lowest_room_left_to_map_bytes", std::to_string(910 * kMiB)},
      // 10 MiB a minute, in bytes a second.
      {"tarquellon_room_trend_bytes_per_second", "-174762.66666666666"},
      {"tarquellon_reports_total", "10"},
      {"tarquellon_reports_not_whole_total", "0"},
      {"tarquellon_latest_report_timestamp_seconds",
       std::to_string(kStart + 600) + ".0"},
      // 10 MiB more to lose at 10 MiB a minute.
      {"tarquellon_time_to_forecast_size_seconds", "60.0"},
      // No gate asked for, no verdict.
      {"tarquellon_gate_verdict", std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sample(text, c.name + file), c.value) << text;
  }
  EXPECT_TRUE(
      sample(text, "tarquellon_room_trend_low_bytes_per_second" + file));
  EXPECT_TRUE(
      sample(text, "tarquellon_room_trend_high_bytes_per_second" + file));
  // Each metric under its HELP and TYPE lines, once, in the listed order.
  size_t at = 0;
  for (const MetricName &name : metricNames()) {
    SCOPED_TRACE(name.name);
    const std::string help = std::string("# HELP ") + name.name + " ";
    const size_t found = text.find(help);
    if (std::string(name.name) == "tarquellon_gate_verdict") {
      EXPECT_EQ(found, std::string::npos);
      continue;
    }
    ASSERT_NE(found, std::string::npos);
    EXPECT_GE(found, at);
    EXPECT_EQ(text.find(help, found + 1), std::string::npos);
    const std::string type =
        std::string("# TYPE ") + name.name + " " + name.type + "\n";
    EXPECT_EQ(text.find(type), text.find('\n', found) + 1);
    at = found;
  }
}

TEST(Metrics, RunsWithoutFiguresWriteWhatTheyHave) {
  ReadOptions options;
  options.forecast = 16 * kMiB;
  options.failBelow = 16 * kMiB;
  options.failTrend = TrendRate{"1M/h", false, 1.0 * kMiB};
  RunTracker tracker(options);
  // Timed by report alone: no rate in time, no seconds to the size.
  addRun(&tracker, "untimed.log", losing(), /*timed=*/false);
  addRun(&tracker, "empty.log", {});
  // Two reports, one damaged: no trend to bound.
  addRun(&tracker, "short.log", {{500}, {400, ReportStatus::damaged}});
  // Rising: never below.
  addRun(&tracker, "rising.log",
         {{100}, {110}, {120}, {130}, {140}, {150}, {160}});
  // Below the size already: 0 seconds.
  addRun(&tracker, "low.log", {{15}, {14}, {13}, {12}, {11}, {10}, {9}});
  const std::string text = metricsText(tracker.runs(), MetricGates{true, true});
  struct Case {
    std::string series;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"tarquellon_room_trend_bytes_per_second{file=\"untimed.log\"}",
       std::nullopt},
      {"tarquellon_time_to_forecast_size_seconds{file=\"untimed.log\"}",
       std::nullopt},
      {"tarquellon_latest_report_timestamp_seconds{file=\"untimed.log\"}",
       std::nullopt},
      {"tarquellon_reports_total{file=\"untimed.log\"}", "10"},
      {"tarquellon_gate_verdict{file=\"untimed.log\",gate=\"fail_trend\"}",
       "2"},
      {"tarquellon_gate_verdict{file=\"untimed.log\",gate=\"fail_below\"}",
       "0"},
      {"tarquellon_room_left_to_map_bytes{file=\"empty.log\"}", std::nullopt},
      {"tarquellon_reports_total{file=\"empty.log\"}", "0"},
      {"tarquellon_reports_not_whole_total{file=\"empty.log\"}", "0"},
      {"tarquellon_gate_verdict{file=\"empty.log\",gate=\"fail_below\"}", "2"},
      {"tarquellon_gate_verdict{file=\"empty.log\",gate=\"fail_trend\"}", "2"},
      {"tarquellon_reports_not_whole_total{file=\"short.log\"}", "1"},
      {"tarquellon_room_trend_low_bytes_per_second{file=\"short.log\"}",
       std::nullopt},
      {"tarquellon_gate_verdict{file=\"short.log\",gate=\"fail_trend\"}", "2"},
      {"tarquellon_time_to_forecast_size_seconds{file=\"rising.log\"}", "+Inf"},
      // The latest report's room, not the lowest.
      {"tarquellon_room_left_to_map_bytes{file=\"rising.log\"}",
       std::to_string(160 * kMiB)},
      {"tarquellon_lowest_room_left_to_map_bytes{file=\"rising.log\"}",
       std::to_string(100 * kMiB)},
      {"tarquellon_gate_verdict{file=\"rising.log\",gate=\"fail_trend\"}", "0"},
      {"tarquellon_time_to_forecast_size_seconds{file=\"low.log\"}", "0.0"},
      {"tarquellon_gate_verdict{file=\"low.log\",gate=\"fail_below\"}", "1"},
      {"tarquellon_gate_verdict{file=\"low.log\",gate=\"fail_trend\"}", "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.series);
    EXPECT_EQ(sample(text, c.series), c.value) << text;
  }
}

TEST(Metrics, LabelsEscapedAndEachFileOnce) {
  ReadOptions options;
  RunTracker tracker(options);
  addRun(&tracker, "a\"b\\c\nd.log", losing());
  addRun(&tracker, "twice.log", losing());
  addRun(&tracker, "twice.log", {{1}});
  const std::string text = metricsText(tracker.runs(), MetricGates{});
  EXPECT_EQ(
      sample(text, "tarquellon_reports_total{file=\"a\\\"b\\\\c\\nd.log\"}"),
      "10")
      << text;
  EXPECT_EQ(sample(text, "tarquellon_reports_total{file=\"twice.log\"}"), "10");
  // One series a file: the second run of the name would be a second
  // sample of the same series, which the format does not allow.
  size_t samples = 0;
  for (size_t at = text.find("{file=\"twice.log\"}"); at != std::string::npos;
       at = text.find("{file=\"twice.log\"}", at + 1)) {
    ++samples;
  }
  EXPECT_EQ(samples, 10u) << text;  // all but the forecast and the gates
}

TEST(Metrics, ARunBeingReadIsJudgedSoFar) {
  ReadOptions options;
  options.failTrend = TrendRate{"1M/h", false, 1.0 * kMiB};
  RunTracker tracker(options);
  tracker.beginFile("live.log");
  EXPECT_EQ(sample(metricsText(tracker.runsSoFar(), MetricGates{false, true}),
                   "tarquellon_gate_verdict{file=\"live.log\",gate=\"fail_"
                   "trend\"}"),
            "2");
  uint64_t number = 0;
  for (const Step &step : losing()) {
    LogReport report;
    report.number = ++number;
    report.file = "live.log";
    ReportFigures figures;
    figures.largestSize = step.roomMiB * kMiB;
    figures.mappable = figures.largestSize;
    LogTime time;
    time.local = kStart + static_cast<int64_t>(number) * 60;
    time.zone = LogTime::Zone::utc;
    figures.time = time;
    tracker.report(report, figures);
  }
  const std::string text =
      metricsText(tracker.runsSoFar(), MetricGates{false, true});
  EXPECT_EQ(sample(text,
                   "tarquellon_room_trend_bytes_per_second{file=\"live."
                   "log\"}"),
            "-174762.66666666666");
  EXPECT_EQ(sample(text,
                   "tarquellon_gate_verdict{file=\"live.log\",gate="
                   "\"fail_trend\"}"),
            "1");
  // The run is judged once, when it ends, not once more for each look.
  EXPECT_EQ(tracker.runsSoFar().back().gates.size(), 1u);
  EXPECT_TRUE(tracker.runs().back().gates.empty());
}

// Reports of writers in turn, one a minute each, into the tracker: each
// {label, room in MiB}.
void addWriters(SeriesTracker *tracker,
                const std::vector<std::pair<std::string, uint64_t>> &reads) {
  uint64_t number = 0;
  for (const auto &[label, roomMiB] : reads) {
    LogReport report;
    report.number = ++number;
    report.file = "app.log";
    report.line = number * 3;
    report.label = label;
    ReportFigures figures;
    figures.largestSize = roomMiB * kMiB;
    figures.mappable = figures.largestSize;
    figures.total = 2 * figures.largestSize;
    LogTime time;
    time.local = kStart + static_cast<int64_t>(number) * 30;
    time.zone = LogTime::Zone::utc;
    figures.time = time;
    tracker->report(report, figures);
  }
  tracker->end(true);
}

TEST(Metrics, EachWritersSeriesWithItsOwnFiguresAndVerdicts) {
  ReadOptions options;
  options.forecast = 900 * kMiB;
  options.failBelow = 950 * kMiB;
  options.failTrend = TrendRate{"1M/h", false, 1.0 * kMiB};
  options.writer = "pid=([0-9]+)";
  SeriesTracker tracker(options, "app.log");
  // Writer 111 loses 10 MiB a minute from 1000 MiB; 222 stays at 2000,
  // their reports in turn.
  std::vector<std::pair<std::string, uint64_t>> reads;
  for (const Step &step : losing()) {
    reads.emplace_back("pid=111", step.roomMiB);
    reads.emplace_back("pid=222", 2000);
  }
  addWriters(&tracker, reads);
  const std::string text =
      metricsText(tracker.series(), MetricGates{true, true});
  const std::string losing = "{file=\"app.log\",writer=\"111\"}";
  const std::string flat = "{file=\"app.log\",writer=\"222\"}";
  const auto gate = [](const std::string &writer, const std::string &name) {
    return "tarquellon_gate_verdict{file=\"app.log\",writer=\"" + writer +
           "\",gate=\"" + name + "\"}";
  };
  struct Case {
    std::string series;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"tarquellon_room_left_to_map_bytes" + losing,
       std::to_string(910 * kMiB)},
      {"tarquellon_room_left_to_map_bytes" + flat, std::to_string(2000 * kMiB)},
      {"tarquellon_lowest_room_left_to_map_bytes" + losing,
       std::to_string(910 * kMiB)},
      {"tarquellon_total_listed_bytes" + flat, std::to_string(4000 * kMiB)},
      // 10 MiB a minute, in bytes a second, and none: each its own trend.
      {"tarquellon_room_trend_bytes_per_second" + losing,
       "-174762.66666666666"},
      {"tarquellon_room_trend_bytes_per_second" + flat, "0.0"},
      {"tarquellon_reports_total" + losing, "10"},
      {"tarquellon_reports_total" + flat, "10"},
      {"tarquellon_latest_report_timestamp_seconds" + losing,
       std::to_string(kStart + 19 * 30) + ".0"},
      {"tarquellon_latest_report_timestamp_seconds" + flat,
       std::to_string(kStart + 20 * 30) + ".0"},
      {"tarquellon_time_to_forecast_size_seconds" + losing, "60.0"},
      // No clear trend, no forecast.
      {"tarquellon_time_to_forecast_size_seconds" + flat, std::nullopt},
      {gate("111", "fail_below"), "1"},
      {gate("111", "fail_trend"), "1"},
      {gate("222", "fail_below"), "0"},
      {gate("222", "fail_trend"), "0"},
      // No series of the whole read beside the writers'.
      {"tarquellon_reports_total{file=\"app.log\"}", std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.series);
    EXPECT_EQ(sample(text, c.series), c.value) << text;
  }
}

TEST(Metrics, WritersLabelsEscapedEachOnceAndTheRestApart) {
  ReadOptions options;
  options.writer = "w=(.+)";
  SeriesTracker tracker(options, "app.log");
  std::vector<std::pair<std::string, uint64_t>> reads = {
      {"w=say \"hi\"\\now", 100},
      // Apart only in bytes that are not UTF-8: one label, the first's.
      {"w=a\xff", 200},
      {"w=a\xfe", 300},
      {"no writer", 400},
      // A writer named as the rest are: still a writer of its own.
      {"w=other", 500},
  };
  for (size_t i = reads.size(); i < kMostWriters + 2; ++i) {
    reads.emplace_back("w=" + std::to_string(i), 600);
  }
  addWriters(&tracker, reads);
  const std::string text = metricsText(tracker.series(), MetricGates{});
  struct Case {
    std::string series;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"tarquellon_reports_total{file=\"app.log\",writer=\"say "
       "\\\"hi\\\"\\\\now\"}",
       "1"},
      {"tarquellon_room_left_to_map_bytes{file=\"app.log\",writer="
       "\"a\xEF\xBF\xBD\"}",
       std::to_string(200 * kMiB)},
      {"tarquellon_room_left_to_map_bytes{file=\"app.log\"}",
       std::to_string(400 * kMiB)},
      {"tarquellon_room_left_to_map_bytes{file=\"app.log\",writer="
       "\"other\"}",
       std::to_string(500 * kMiB)},
      // The two past the most, one series.
      {"tarquellon_reports_total{file=\"app.log\",writers=\"other\"}", "2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.series);
    EXPECT_EQ(sample(text, c.series), c.value) << text;
  }
  // Every series once: as many samples of a metric as series written.
  size_t samples = 0;
  for (size_t at = text.find("\ntarquellon_reports_total{");
       at != std::string::npos;
       at = text.find("\ntarquellon_reports_total{", at + 1)) {
    ++samples;
  }
  EXPECT_EQ(samples, tracker.series().size() - 1) << text;
}

}  // namespace
