// series_tracker_test.cc: the series the metrics write are the judge's:
// each writer's figures apart, the same verdicts as SeriesJudge finds, the
// writers past the most as one series, every report as one without
// --writer, and the writers the log names where it does.
#include "reader/runs/series_tracker.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/judge/series_judge.h"

namespace {

constexpr uint64_t kMiB = 0x100000;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00Z

struct Read {
  std::string label;
  int64_t seconds;
  uint64_t roomMiB;
  ReportStatus status = ReportStatus::whole;
  std::string writer = "";  // as the log names it
};

// Each report, numbered in turn, into both (none into a null judge).
void read(const std::vector<Read> &reads, SeriesTracker *tracker,
          SeriesJudge *judge = nullptr) {
  uint64_t number = 0;
  for (const Read &one : reads) {
    LogReport report;
    report.number = ++number;
    report.file = "app.log";
    report.line = number * 3;
    report.label = one.label;
    report.status = one.status;
    report.writer = one.writer;
    ReportFigures figures;
    figures.largestSize = one.roomMiB * kMiB;
    figures.mappable = figures.largestSize;
    figures.total = figures.largestSize + kMiB;
    LogTime time;
    time.local = kStart + one.seconds;
    time.zone = LogTime::Zone::utc;
    figures.time = time;
    tracker->report(report, figures);
    if (judge != nullptr) judge->report(report, figures);
  }
}

ReadOptions gated(const std::string &writer) {
  ReadOptions options;
  options.failBelow = 500 * kMiB;
  options.failTrend = TrendRate{"100M/h", false, 100.0 * kMiB};
  options.writer = writer;
  return options;
}

// Writer 111 loses 5 MiB a minute from 2000 MiB, 222 stays at 1000 MiB,
// their reports in turn; one report names no writer.
std::vector<Read> twoWriters() {
  std::vector<Read> reads;
  for (int64_t minute = 0; minute < 30; ++minute) {
    reads.push_back({"10:00 pid=111", minute * 60,
                     2000 - 5 * static_cast<uint64_t>(minute)});
    reads.push_back({"10:00 pid=222", minute * 60 + 30, 1000,
                     minute == 7 ? ReportStatus::cutOff : ReportStatus::whole});
  }
  reads.push_back({"10:30 started", 1800, 400});
  return reads;
}

TEST(SeriesTracker, EachWritersFiguresAndTheJudgesVerdicts) {
  const ReadOptions options = gated("pid=([0-9]+)");
  SeriesTracker tracker(options, "app.log, old.log");
  SeriesJudge judge(gatesOf(options), options.writer);
  read(twoWriters(), &tracker, &judge);
  tracker.end(true);
  const std::vector<RunFigures> &series = tracker.series();
  ASSERT_EQ(series.size(), 3u);
  struct Want {
    std::string writer;
    uint64_t reports;
    uint64_t whole;
    uint64_t lastRoomMiB;
    uint64_t lowestRoomMiB;
    Verdict below;
    Verdict trend;
  };
  const std::vector<Want> wants = {
      {"111", 30, 30, 1855, 1855, Verdict::pass, Verdict::fail},
      {"222", 30, 29, 1000, 1000, Verdict::pass, Verdict::pass},
      // One report: below, and too few for the trend.
      {"", 1, 1, 400, 400, Verdict::fail, Verdict::cannotTell},
  };
  for (size_t i = 0; i < wants.size(); ++i) {
    const Want &want = wants[i];
    const RunFigures &one = series[i];
    SCOPED_TRACE("writer " + want.writer);
    EXPECT_EQ(one.file, "app.log, old.log");
    EXPECT_EQ(one.writer, want.writer);
    EXPECT_FALSE(one.otherWriters);
    EXPECT_EQ(one.reports, want.reports);
    EXPECT_EQ(one.whole, want.whole);
    EXPECT_EQ(one.lastRoom, want.lastRoomMiB * kMiB);
    EXPECT_EQ(one.lowestRoom, want.lowestRoomMiB * kMiB);
    EXPECT_EQ(one.lastTotal, (want.lastRoomMiB + 1) * kMiB);
    ASSERT_EQ(one.gates.size(), 2u);
    EXPECT_EQ(one.gates[0].verdict, want.below) << one.gates[0].reason;
    EXPECT_EQ(one.gates[1].verdict, want.trend) << one.gates[1].reason;
  }
  // Its own trend: 5 MiB a minute lost, none.
  EXPECT_NEAR(series[0].trend.fit.slope, -300.0 * kMiB, 1.0);
  EXPECT_EQ(series[1].trend.fit.slope, 0.0);
  // The verdicts, reasons and all, the judge's, series by series.
  std::vector<GateVerdict> verdicts;
  for (const RunFigures &one : series) {
    verdicts.insert(verdicts.end(), one.gates.begin(), one.gates.end());
  }
  const std::vector<GateVerdict> judged = judge.finish();
  ASSERT_EQ(verdicts.size(), judged.size());
  for (size_t i = 0; i < judged.size(); ++i) {
    SCOPED_TRACE(judged[i].reason);
    EXPECT_EQ(verdicts[i].gate, judged[i].gate);
    EXPECT_EQ(verdicts[i].verdict, judged[i].verdict);
    EXPECT_EQ(verdicts[i].reason, judged[i].reason);
  }
}

TEST(SeriesTracker, TheWritersPastTheMostAsOneSeries) {
  const ReadOptions options = gated("w=([0-9]+)");
  SeriesTracker tracker(options, "app.log");
  SeriesJudge judge(gatesOf(options), options.writer);
  std::vector<Read> reads;
  for (size_t i = 0; i < kMostWriters + 5; ++i) {
    reads.push_back({"w=" + std::to_string(i), static_cast<int64_t>(i), 800});
  }
  // The first writer again, and one past the most again.
  reads.push_back({"w=0", 600, 700});
  reads.push_back({"w=" + std::to_string(kMostWriters + 1), 601, 600});
  read(reads, &tracker, &judge);
  const std::vector<RunFigures> series = tracker.seriesSoFar();
  ASSERT_EQ(series.size(), kMostWriters + 1);
  EXPECT_EQ(series.front().writer, "0");
  EXPECT_EQ(series.front().reports, 2u);
  EXPECT_EQ(series[kMostWriters - 1].writer, std::to_string(kMostWriters - 1));
  const RunFigures &others = series.back();
  EXPECT_TRUE(others.otherWriters);
  EXPECT_EQ(others.writer, "");
  EXPECT_EQ(others.reports, 6u);
  EXPECT_EQ(others.lastRoom, 600 * kMiB);
  size_t verdicts = 0;
  for (const RunFigures &one : series) verdicts += one.gates.size();
  const std::vector<GateVerdict> judged = judge.finish();
  EXPECT_EQ(verdicts, judged.size());
  EXPECT_EQ(others.gates.back().reason, judged.back().reason);
}

TEST(SeriesTracker, WithoutWritersEveryReportOneSeries) {
  const ReadOptions options = gated("");
  SeriesTracker tracker(options, "a.log, b.log");
  // There before any report, judged so far.
  std::vector<RunFigures> series = tracker.seriesSoFar();
  ASSERT_EQ(series.size(), 1u);
  EXPECT_EQ(series[0].file, "a.log, b.log");
  EXPECT_EQ(series[0].reports, 0u);
  SeriesJudge judge(gatesOf(options), "");
  read(twoWriters(), &tracker, &judge);
  tracker.end(true);
  series = tracker.series();
  ASSERT_EQ(series.size(), 1u);
  EXPECT_EQ(series[0].writer, "");
  EXPECT_EQ(series[0].reports, 61u);
  EXPECT_EQ(series[0].lowestRoom, 400 * kMiB);
  EXPECT_TRUE(series[0].read);
}

TEST(SeriesTracker, TheWritersTheLogNames) {
  const ReadOptions options = gated("");
  const auto named = [](const std::string &writer, int64_t seconds,
                        uint64_t roomMiB) {
    return Read{"10:00", seconds, roomMiB, ReportStatus::whole, writer};
  };
  // Two reports before the first writer named: the series of no writer,
  // which the reports naming none join after.
  SeriesTracker split(options, "journal.json");
  read({named("", 0, 900), named("", 60, 800), named("pid 7", 120, 700),
        named("stderr", 180, 600), named("", 240, 500),
        named("pid 7", 300, 400)},
       &split);
  split.end(true);
  struct Want {
    std::string writer;
    uint64_t reports;
    uint64_t lastRoomMiB;
  };
  const std::vector<Want> wants = {
      {"", 3, 500}, {"pid 7", 2, 400}, {"stderr", 1, 600}};
  ASSERT_EQ(split.series().size(), wants.size());
  for (size_t i = 0; i < wants.size(); ++i) {
    SCOPED_TRACE(wants[i].writer);
    EXPECT_EQ(split.series()[i].writer, wants[i].writer);
    EXPECT_EQ(split.series()[i].reports, wants[i].reports);
    EXPECT_EQ(split.series()[i].lastRoom, wants[i].lastRoomMiB * kMiB);
  }
  // A writer named from the first report: no series of no writer.
  SeriesTracker first(options, "journal.json");
  read({named("pid 7", 0, 900), named("pid 8", 60, 800)}, &first);
  ASSERT_EQ(first.seriesSoFar().size(), 2u);
  EXPECT_EQ(first.seriesSoFar()[0].writer, "pid 7");
  // --writer's pattern takes the log's writers' place.
  const ReadOptions pattern = gated("pid=([0-9]+)");
  SeriesTracker byPattern(pattern, "journal.json");
  read({{"pid=1", 0, 900, ReportStatus::whole, "pid 7"},
        {"pid=1", 60, 800, ReportStatus::whole, "pid 8"}},
       &byPattern);
  ASSERT_EQ(byPattern.seriesSoFar().size(), 1u);
  EXPECT_EQ(byPattern.seriesSoFar()[0].writer, "1");
}

TEST(SeriesTracker, AReportAmendedStandsInPlaceOfItself) {
  const ReadOptions options = gated("pid=([0-9]+)");
  // The amended report as the one weighed: the same as read once.
  const auto give = [](SeriesTracker *tracker, const std::string &label,
                       uint64_t roomMiB, int ahead) {
    LogReport report;
    report.number = 1;
    report.file = "-";
    report.label = label;
    ReportFigures figures;
    figures.largestSize = roomMiB * kMiB;
    figures.mappable = figures.largestSize;
    if (ahead == 1) {
      tracker->reportAhead(report, figures);
    } else if (ahead == 2) {
      tracker->amendLast(report, figures);
    } else {
      tracker->report(report, figures);
    }
  };
  SeriesTracker amended(options, "-");
  give(&amended, "pid=1", 900, 0);
  // Ahead as a new writer's, amended: its series made afresh, not twice.
  give(&amended, "pid=2", 800, 1);
  give(&amended, "pid=2", 300, 2);
  give(&amended, "pid=1", 700, 1);
  give(&amended, "pid=1", 200, 2);
  SeriesTracker once(options, "-");
  give(&once, "pid=1", 900, 0);
  give(&once, "pid=2", 300, 0);
  give(&once, "pid=1", 200, 0);
  const std::vector<RunFigures> got = amended.seriesSoFar();
  const std::vector<RunFigures> want = once.seriesSoFar();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].writer);
    EXPECT_EQ(got[i].writer, want[i].writer);
    EXPECT_EQ(got[i].reports, want[i].reports);
    EXPECT_EQ(got[i].lastRoom, want[i].lastRoom);
    EXPECT_EQ(got[i].lowestRoom, want[i].lowestRoom);
  }
}

}  // namespace
