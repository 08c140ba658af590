// runs_test.cc: runs made here with known slopes and ends: each judged on
// its own, and a candidate's against a release's over 1, 3, 4 and 10 runs
// a side, the verdicts and p-values against every split counted here.
#include "reader/runs/runs.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "reader/figures/mann_whitney.h"
#include "reader/runs/baseline.h"
#include "reader/text/person_size.h"

namespace {

constexpr uint64_t kMiB = 0x100000;
constexpr int64_t kMiBStep = 0x100000;  // a step of rooms()
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

// A run of an hour, one report a minute: from startMiB, losing lossMiB an
// hour, with up to noiseMiB either way, the same each time for a seed.
void addRun(RunTracker *tracker, const std::string &file, double startMiB,
            double lossMiB, double noiseMiB, uint32_t seed, uint64_t *number) {
  tracker->beginFile(file);
  // Unsigned 32-bit arithmetic wraps by definition, so a seed gives the same sequence on every
  // platform.
  uint32_t state = seed * 2654435761u + 1;
  // Both ends are included, which makes 61 reports, and the last lies the full loss of an hour
  // below the start.
  for (int minute = 0; minute <= 60; ++minute) {
    state = state * 1664525u + 1013904223u;
    // The shift leaves 24 bits, and dividing by 8388608, which is 2 to the 23rd, gives 0 up to
    // just under 2; less 1, the noise lies between -noiseMiB and +noiseMiB.
    const double noise =
        noiseMiB * (static_cast<double>(state >> 8) / 8388608.0 - 1);
    const double mib = startMiB - lossMiB * minute / 60 + noise;
    LogReport report;
    report.number = ++*number;
    report.file = file;
    report.line = static_cast<uint64_t>(minute) * 3 + 1;
    ReportFigures figures;
    figures.largestSize = static_cast<uint64_t>(mib * kMiB);
    // With the room equal to the largest free region, a gate's message speaks of the region and
    // not of a limit.
    figures.mappable = figures.largestSize;
    LogTime time;
    time.local = kStart + minute * 60;
    time.zone = LogTime::Zone::utc;
    figures.time = time;
    tracker->report(report, figures);
  }
  tracker->endFile(true);
}

// count runs, each losing loss MiB an hour give or take its own share of
// spread (the same shares for every side).
std::vector<RunFigures> side(const std::string &name, size_t count, double loss,
                             double spread, double noise) {
  ReadOptions options;
  RunTracker tracker(options);
  uint64_t number = 0;
  // With a spread of 20, four runs losing about 100 lose 102, 82, 110 and 94 MiB an hour before
  // noise. Shares and seeds depend on the index alone, so two sides of one size differ only by
  // their loss.
  static const double kShares[] = {0.1,  -0.9, 0.5,  -0.3, 0.8,
                                   -0.6, 0.3,  -0.1, 1.0,  -0.5};
  for (size_t i = 0; i < count; ++i) {
    addRun(&tracker, name + std::to_string(i) + ".log", 2000,
           loss + spread * kShares[i % 10], noise, static_cast<uint32_t>(i),
           &number);
  }
  return tracker.runs();
}

std::vector<double> slopes(const std::vector<RunFigures> &runs) {
  std::vector<double> values;
  for (const RunFigures &run : runs) values.push_back(run.trend.fit.slope);
  return values;
}

// The two-sided p-value by enumeration of every split (count at most 20).
double enumeratedP(const std::vector<double> &first,
                   const std::vector<double> &second) {
  // The observed runs of the first side come first, but every way to split the pool counts the
  // same below.
  std::vector<double> pooled = first;
  pooled.insert(pooled.end(), second.begin(), second.end());
  // Twice the usual U: 2 where the second side's value is lower, 1 for a tie. Doubling keeps the
  // halves of ties in whole numbers, so the comparisons are exact.
  const auto doubledU = [](const std::vector<double> &a,
                           const std::vector<double> &b) {
    int64_t u = 0;
    for (const double x : a) {
      for (const double y : b) u += y < x ? 2 : y == x ? 1 : 0;
    }
    return u;
  };
  // The mean of the doubled U under no difference is the product of the sizes: 16 for 4 against 4,
  // where full separation gives 0 or 32.
  const auto mean = static_cast<int64_t>(first.size() * second.size());
  const int64_t observed = std::llabs(doubledU(first, second) - mean);
  double extreme = 0;
  double all = 0;
  // Each mask with as many bits set as the first side has runs is one split: 70 of 256 masks for 4
  // against 4. Twenty runs already mean about a million masks.
  for (uint32_t mask = 0; mask < (1u << pooled.size()); ++mask) {
    if (static_cast<size_t>(__builtin_popcount(mask)) != first.size()) {
      continue;
    }
    std::vector<double> a;
    std::vector<double> b;
    for (size_t i = 0; i < pooled.size(); ++i) {
      ((mask >> i) & 1 ? a : b).push_back(pooled[i]);
    }
    all += 1;
    // The distance from the mean is taken without its sign, which makes the test two-sided. The
    // observed split is among those counted, so the result is above 0; 4 against 4 fully apart
    // gives 2 of 70, about 0.029.
    if (std::llabs(doubledU(a, b) - mean) >= observed) extreme += 1;
  }
  return extreme / all;
}

TEST(Runs, EachFileIsARunWithItsOwnTrendAndGates) {
  ReadOptions options;
  options.failBelow = 1850 * kMiB;
  options.failTrend = TrendRate{"200M/h", false, 200.0 * kMiB};
  RunTracker tracker(options);
  uint64_t number = 0;
  addRun(&tracker, "release.log", 2000, 100, 0, 1, &number);
  addRun(&tracker, "candidate.log", 2000, 300, 0, 2, &number);
  // A flat run at the same times, above the others: weighed with theirs,
  // the lowest room of each second would fall as theirs do.
  addRun(&tracker, "flat.log", 2500, 0, 0, 3, &number);
  const std::vector<RunFigures> &runs = tracker.runs();
  ASSERT_EQ(runs.size(), 3u);
  const RunFigures &release = runs[0];
  EXPECT_EQ(release.reports, 61u);
  EXPECT_EQ(release.whole, 61u);
  EXPECT_EQ(release.firstRoom, 2000 * kMiB);
  EXPECT_EQ(release.lastRoom, 1900 * kMiB);
  EXPECT_EQ(release.lowestRoom, 1900 * kMiB);
  EXPECT_EQ(release.lowestReport, 61u);
  EXPECT_EQ(release.lowestLine, 181u);
  EXPECT_EQ(release.trend.unit, TrendUnit::hour);
  EXPECT_NEAR(release.trend.fit.slope, -100.0 * kMiB, 0.01 * kMiB);
  EXPECT_EQ(release.verdict(), "pass");
  const RunFigures &candidate = runs[1];
  EXPECT_NEAR(candidate.trend.fit.slope, -300.0 * kMiB, 0.01 * kMiB);
  EXPECT_EQ(candidate.verdict(), "fail");
  ASSERT_EQ(candidate.gates.size(), 2u);
  EXPECT_EQ(candidate.gates[0].gate, GateKind::below);
  // The first report below 1850 MiB: 2000 - 300 * 31/60 = 1845.
  EXPECT_EQ(candidate.gates[0].line, 31u * 3 + 1);
  EXPECT_NE(candidate.gates[0].reason.find("report 32 (candidate.log:94)"),
            std::string::npos);
  EXPECT_EQ(candidate.gates[1].gate, GateKind::trend);
  EXPECT_EQ(candidate.gates[1].line, 181u);
  EXPECT_EQ(candidate.gates[1].reason.rfind(
                "candidate.log: room left to map lost faster than 200M/h: ", 0),
            0u);
  EXPECT_EQ(runs[2].trend.fit.slope, 0);
  EXPECT_EQ(runs[2].verdict(), "pass");
  EXPECT_TRUE(tracker.anyFailed());
  EXPECT_FALSE(tracker.anyUnjudged());
}

TEST(Runs, NotReadNotWholeAndUnjudged) {
  ReadOptions options;
  options.failTrend = TrendRate{"1M/h", false, 1.0 * kMiB};
  RunTracker tracker(options);
  tracker.beginFile("missing.log");
  tracker.endFile(false);
  tracker.beginFile("short.log");
  LogReport report;
  report.number = 1;
  report.file = "short.log";
  report.line = 1;
  ReportFigures figures;
  figures.mappable = figures.largestSize = 10 * kMiB;
  tracker.report(report, figures);  // no time
  report.number = 2;
  report.line = 5;
  report.status = ReportStatus::cutOff;
  tracker.report(report, figures);
  tracker.endFile(true);
  const std::vector<RunFigures> &runs = tracker.runs();
  EXPECT_EQ(runs[0].verdict(), "not read");
  EXPECT_FALSE(runs[0].read);
  EXPECT_EQ(runs[1].verdict(), "not whole");
  EXPECT_EQ(runs[1].whole, 1u);
  ASSERT_EQ(runs[1].gates.size(), 1u);
  EXPECT_EQ(runs[1].gates[0].gate, GateKind::trend);
  EXPECT_EQ(runs[1].gates[0].verdict, Verdict::cannotTell);
  EXPECT_TRUE(tracker.anyUnjudged());
  EXPECT_FALSE(tracker.anyFailed());
}

// A report given ahead (shown from a pipe) and amended by late alerts: the
// run as though it had been given once, as it ended.
TEST(Runs, AnAmendedReportStandsInPlaceOfItself) {
  ReadOptions options;
  options.failBelow = 500 * kMiB;
  LogReport report;
  report.file = "-";
  ReportFigures roomy;
  roomy.mappable = roomy.largestSize = 1024 * kMiB;
  ReportFigures limited = roomy;
  limited.mappable = 190 * kMiB;
  RunTracker amended(options);
  for (uint64_t number = 1; number <= 3; ++number) {
    report.number = number;
    report.line = 4 * number - 3;
    if (number != 2) {
      amended.report(report, roomy);
      continue;
    }
    // Shown roomy; then a limit's alert, then one that it stopped short.
    amended.reportAhead(report, roomy);
    amended.amendLast(report, limited);
    report.status = ReportStatus::stopsShort;
    amended.amendLast(report, limited);
    report.status = ReportStatus::whole;
  }
  amended.endFile(true);
  const std::vector<RunFigures> &got = amended.runs();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].reports, 3u);
  EXPECT_EQ(got[0].whole, 2u);
  EXPECT_EQ(got[0].lowestRoom, 190 * kMiB);
  EXPECT_EQ(got[0].lowestReport, 2u);
  EXPECT_EQ(got[0].lastRoom, 1024 * kMiB);
  EXPECT_EQ(got[0].verdict(), "not whole");
  ASSERT_FALSE(got[0].gates.empty());
  EXPECT_EQ(got[0].gates[0].gate, GateKind::below);
  EXPECT_EQ(got[0].gates[0].verdict, Verdict::fail);
  EXPECT_EQ(got[0].gates[0].line, 5u);
}

// A run's first and last report, whose figures the table, JSON, metrics
// and baseline take: by time where every report has one (a log whose lines
// go back, rotated files named newest first), of equal earliest the first
// read and of equal latest the last read; as read where any has none.
TEST(Runs, FirstAndLastByTimeWhereEveryReportHasOne) {
  struct Added {
    uint64_t roomMiB;
    std::optional<int> minute;  // none: no time
  };
  struct Case {
    const char *name;
    std::vector<Added> added;
    uint64_t firstMiB;
    uint64_t lastMiB;
    uint64_t lastLine;
    std::optional<int> lastMinute;
  };
  const std::vector<Case> cases = {
      {"in time order", {{900, 0}, {800, 1}, {700, 2}}, 900, 700, 9, 2},
      {"the lines go back",
       {{800, 5}, {700, 6}, {900, 1}, {850, 2}},
       900,
       700,
       5,
       6},
      {"equal times at both ends",
       {{900, 1}, {800, 2}, {950, 1}, {700, 2}},
       900,
       700,
       13,
       2},
      {"one without a time, last",
       {{800, 5}, {900, 1}, {700, std::nullopt}},
       800,
       700,
       9,
       std::nullopt},
      {"one without a time, in the middle",
       {{800, 5}, {750, std::nullopt}, {900, 1}},
       800,
       900,
       9,
       1},
      {"none with a time",
       {{800, std::nullopt}, {900, std::nullopt}},
       800,
       900,
       5,
       std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RunTracker tracker(ReadOptions{});
    tracker.beginFile("run.log");
    uint64_t number = 0;
    for (const Added &a : c.added) {
      LogReport report;
      report.number = ++number;
      report.file = "run.log";
      report.line = 4 * number - 3;
      ReportFigures figures;
      figures.mappable = a.roomMiB * kMiB;
      figures.largestSize = figures.mappable;
      figures.total = figures.mappable + kMiB;
      if (a.minute) {
        LogTime time;
        time.local = kStart + *a.minute * 60;
        time.zone = LogTime::Zone::utc;
        figures.time = time;
      }
      tracker.report(report, figures);
    }
    tracker.endFile(true);
    ASSERT_EQ(tracker.runs().size(), 1u);
    const RunFigures &run = tracker.runs()[0];
    EXPECT_EQ(run.firstRoom, c.firstMiB * kMiB);
    EXPECT_EQ(run.lastRoom, c.lastMiB * kMiB);
    EXPECT_EQ(run.lastLargest, c.lastMiB * kMiB);
    EXPECT_EQ(run.lastTotal, (c.lastMiB + 1) * kMiB);
    EXPECT_EQ(run.lastLine, c.lastLine);
    ASSERT_EQ(run.lastTime.has_value(), c.lastMinute.has_value());
    if (c.lastMinute) {
      EXPECT_EQ(run.lastTime->local, kStart + *c.lastMinute * 60);
    }
  }
}

TEST(Runs, TextCsvAndJsonCarryTheSameRun) {
  ReadOptions options;
  RunTracker tracker(options);
  uint64_t number = 0;
  // The comma calls for quotes in CSV, and the leading = would make a spreadsheet take the name
  // for a formula.
  addRun(&tracker, "=cmd,1.log", 2000, 100, 0, 1, &number);
  const std::string json = runsText(tracker.runs(), OutputFormat::json);
  // One run gives one line, so the whole output parses as a single object.
  const nlohmann::json object = nlohmann::json::parse(json);
  EXPECT_EQ(object["run"], true);
  EXPECT_EQ(object["file"], "=cmd,1.log");
  EXPECT_EQ(object["reports"], 61);
  EXPECT_EQ(object["lowest_room"], 1900 * kMiB);
  EXPECT_EQ(object["verdict"], "pass");
  EXPECT_EQ(object["trend_unit"], "hour");
  const std::string csv = runsText(tracker.runs(), OutputFormat::csv);
  // The header starts at "file" because the "run" key, first in the JSON, is left out of the CSV.
  EXPECT_EQ(csv.rfind("file,read,reports,whole,lowest_room,", 0), 0u);
  // The file's name is quoted, and kept from running in a spreadsheet.
  EXPECT_NE(csv.find("\n\"'=cmd,1.log\",true,61,61,"), std::string::npos);
  const std::string table = runsText(tracker.runs(), OutputFormat::table);
  EXPECT_NE(table.find("   1       61       61  1900 MiB (61)            2000 "
                       "MiB     1900 MiB"),
            std::string::npos)
      << table;
  // The trend's interval in the row's own sizes.
  EXPECT_NE(table.find("  -100.0 MiB/h (-100.0 MiB to -100.0 MiB)         -  "),
            std::string::npos)
      << table;
  // A run with noise: its interval low to high.
  RunTracker noisy(options);
  addRun(&noisy, "noisy.log", 2000, 100, 20, 2, &number);
  const TheilSenFit &fit = noisy.runs().front().trend.fit;
  // The ends must differ, or an interval written high to low would look the same and pass.
  ASSERT_LT(fit.low, fit.high);
  const std::string interval =
      "(" + signedSizeText(fit.low) + " to " + signedSizeText(fit.high) + ")";
  EXPECT_NE(runsText(noisy.runs(), OutputFormat::table).find(interval),
            std::string::npos)
      << interval;
}

// Returns a reference into the list, so the list must outlive it. The list must not be empty,
// since its first entry stands in where the figure is missing.
const Comparison &figure(const std::vector<Comparison> &all,
                         Comparison::Figure which) {
  for (const Comparison &c : all) {
    if (c.figure == which) return c;
  }
  return all.front();
}

TEST(Baseline, ARegressionAgainstNoiseForEachSideCount) {
  struct Case {
    size_t runs;       // a side
    double candidate;  // MiB lost an hour
    Comparison::Test test;
    bool noise;  // on the trend
  };
  const std::vector<Case> cases = {
      {1, 300, Comparison::Test::intervals, false},
      {1, 105, Comparison::Test::intervals, true},
      {3, 300, Comparison::Test::tooFew, true},
      {3, 105, Comparison::Test::tooFew, true},
      {4, 300, Comparison::Test::rankTest, false},
      {4, 105, Comparison::Test::rankTest, true},
      {10, 300, Comparison::Test::rankTest, false},
      {10, 105, Comparison::Test::rankTest, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.runs) + " a side, " +
                 std::to_string(static_cast<int>(c.candidate)) + " MiB/h");
    // Each run's slope spread by 20 MiB/h between runs, its reports by 20
    // MiB either way.
    const std::vector<RunFigures> release =
        side("release", c.runs, 100, 20, 20);
    const std::vector<RunFigures> candidate =
        side("candidate", c.runs, c.candidate, 20, 20);
    const std::vector<Comparison> all = compareRuns(release, candidate);
    ASSERT_EQ(all.size(), 3u);
    const Comparison &trend = figure(all, Comparison::Figure::trend);
    EXPECT_EQ(trend.test, c.test);
    EXPECT_EQ(trend.noise, c.noise);
    EXPECT_EQ(trend.baselineRuns, c.runs);
    EXPECT_EQ(trend.unit, TrendUnit::hour);
    EXPECT_DOUBLE_EQ(trend.baseline, median(slopes(release)));
    EXPECT_DOUBLE_EQ(trend.candidate, median(slopes(candidate)));
    if (c.test == Comparison::Test::rankTest) {
      ASSERT_TRUE(trend.p);
      const double p = enumeratedP(slopes(release), slopes(candidate));
      EXPECT_NEAR(*trend.p, p, 1e-12);
      EXPECT_EQ(trend.noise, p > 0.05);
      EXPECT_TRUE(trend.exact);
    } else {
      EXPECT_FALSE(trend.p);
    }
    // Worse by about 200%, or 5%: a gate of 10% fails on the first alone,
    // and only where it is more than noise.
    EXPECT_TRUE(trend.worse);
    EXPECT_NEAR(trend.worsePercent, c.candidate - 100, 25);
    EXPECT_EQ(trend.regressed(10), c.candidate == 300 && !c.noise);
    EXPECT_FALSE(trend.regressed(250));
    EXPECT_EQ(regressionVerdicts({trend}, 10).at(0).verdict == Verdict::fail,
              trend.regressed(10));
    // The room at the end: about 1900 MiB against 1700 or 1895.
    const Comparison &end = figure(all, Comparison::Figure::endRoom);
    EXPECT_NEAR(end.baseline / kMiB, 1900, 25);
    EXPECT_NEAR(end.candidate / kMiB, 2000 - c.candidate, 25);
    if (c.runs < kLeastRankTestRuns) {
      EXPECT_EQ(end.test, Comparison::Test::tooFew);
      EXPECT_TRUE(end.noise);
    } else {
      EXPECT_EQ(end.noise, c.candidate != 300);
    }
  }
}

// The text's line n (from 0), without its end.
std::string lineOf(const std::string &text, size_t n) {
  size_t at = 0;
  for (size_t i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  // A text with fewer lines gives an empty string, so the check on it fails instead of reading
  // past the end.
  if (at == std::string::npos) return "";
  // Where the last line has no end, find gives npos, and the length is then at least what is left;
  // substr stops at the end of the text.
  return text.substr(at, text.find('\n', at) - at);
}

// A run of reports 225 s (a 16th of an hour) apart, or untimed: their
// rooms in bytes, the last `cut` of them cut off; each report's largest
// free region its room unless `largest` says more.
void addReports(RunTracker *tracker, const std::string &file,
                const std::vector<uint64_t> &rooms, bool timed, size_t cut,
                uint64_t *number, uint64_t largest = 0) {
  tracker->beginFile(file);
  for (size_t i = 0; i < rooms.size(); ++i) {
    LogReport report;
    report.number = ++*number;
    report.file = file;
    report.line = i * 3 + 1;
    if (i + cut >= rooms.size()) report.status = ReportStatus::cutOff;
    ReportFigures figures;
    figures.mappable = rooms[i];
    figures.largestSize = largest != 0 ? largest : rooms[i];
    if (timed) {
      LogTime time;
      time.local = kStart + static_cast<int64_t>(i) * 225;
      time.zone = LogTime::Zone::utc;
      figures.time = time;
    }
    tracker->report(report, figures);
  }
  tracker->endFile(true);
}

// count rooms from start, step more or less each report.
std::vector<uint64_t> rooms(uint64_t start, int64_t step, size_t count) {
  std::vector<uint64_t> values;
  for (size_t i = 0; i < count; ++i) {
    values.push_back(start +
                     static_cast<uint64_t>(step * static_cast<int64_t>(i)));
  }
  return values;
}

// Rooms falling by 1 MiB a report under a swing of 400 MiB every other
// report: steep, but with an interval either side of zero.
std::vector<uint64_t> swinging() {
  std::vector<uint64_t> values;
  for (size_t i = 0; i < 17; ++i) {
    values.push_back((2000 - i + (i % 2 == 0 ? 200 : 0)) * kMiB -
                     (i % 4 == 1 ? 200 * kMiB : 0));
  }
  return values;
}

// Each gate on runs at its edges: the gates a run is judged by with each
// one's verdict, the run's verdict and a piece of its first gate's reason.
TEST(Runs, GatesAtTheirEdges) {
  struct Case {
    const char *name;
    uint64_t failBelow;
    std::optional<TrendRate> failTrend;
    std::vector<uint64_t> rooms;
    bool timed;
    size_t cut;
    uint64_t largest;
    std::vector<std::pair<GateKind, Verdict>> gates;
    const char *verdict;
    const char *message;
  };
  const TrendRate perHour{"1M/h", false, 1.0 * kMiB};
  // Rooms falling 64 bytes a 16th of an hour: exactly 1 KiB an hour.
  const std::vector<uint64_t> kibAnHour = rooms(100 * kMiB, -64, 17);
  const std::vector<Case> cases = {
      {"no report", 0, perHour, {}, true, 0, 0, {}, "not read", ""},
      {"untimed reports against a rate in time",
       0,
       perHour,
       rooms(100 * kMiB, -kMiBStep, 10),
       false,
       0,
       0,
       {{GateKind::trend, Verdict::cannotTell}},
       "unjudged",
       "a.log: --fail-trend=1M/h: not every report has a time"},
      {"too few whole reports",
       0,
       perHour,
       rooms(100 * kMiB, -kMiBStep, 4),
       true,
       1,
       0,
       {{GateKind::trend, Verdict::cannotTell}},
       "not whole",
       "3 whole reports"},
      {"steep but unclear",
       0,
       perHour,
       swinging(),
       true,
       0,
       0,
       {{GateKind::trend, Verdict::cannotTell}},
       "unjudged",
       "lost faster than the rate, but the 95% interval reaches 0"},
      {"half a byte an hour over the rate",
       0,
       TrendRate{"1023.5/h", false, 1023.5},
       kibAnHour,
       true,
       0,
       0,
       {{GateKind::trend, Verdict::fail}},
       "fail",
       "lost faster than 1023.5/h"},
      {"exactly the rate",
       0,
       TrendRate{"1024/h", false, 1024.0},
       kibAnHour,
       true,
       0,
       0,
       {{GateKind::trend, Verdict::pass}},
       "pass",
       "lost no faster than 1024/h"},
      {"below, no nearer limit",
       50 * kMiB,
       std::nullopt,
       rooms(60 * kMiB, -2 * kMiBStep, 10),
       true,
       0,
       0,
       {{GateKind::below, Verdict::fail}},
       "fail",
       "has a largest free region of 48.000 MiB, below 50.000 MiB"},
      {"below under a nearer limit",
       50 * kMiB,
       std::nullopt,
       rooms(60 * kMiB, -2 * kMiBStep, 10),
       true,
       0,
       70 * kMiB,
       {{GateKind::below, Verdict::fail}},
       "fail",
       "leaves 48.000 MiB to map under its nearer limit ()"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.failBelow = c.failBelow;
    options.failTrend = c.failTrend;
    RunTracker tracker(options);
    uint64_t number = 0;
    addReports(&tracker, "a.log", c.rooms, c.timed, c.cut, &number, c.largest);
    const RunFigures &run = tracker.runs().front();
    if (c.name == std::string("steep but unclear")) {
      ASSERT_FALSE(run.trend.fit.clear());
      ASSERT_LT(run.trend.fit.slope, -perHour.bytes);
    }
    std::vector<std::pair<GateKind, Verdict>> gates;
    for (const GateVerdict &gate : run.gates) {
      gates.emplace_back(gate.gate, gate.verdict);
    }
    EXPECT_EQ(gates, c.gates);
    EXPECT_EQ(run.verdict(), c.verdict);
    if (!run.gates.empty()) {
      EXPECT_NE(run.gates.front().reason.find(c.message), std::string::npos)
          << run.gates.front().reason;
    }
    EXPECT_EQ(
        tracker.anyUnjudged(),
        !c.gates.empty() && c.gates.front().second == Verdict::cannotTell);
  }
}

// The size each run's forecast is made for: --forecast's, else
// --fail-below's, else --fits'.
TEST(Runs, TheForecastSizeOfEachRun) {
  struct Case {
    uint64_t forecast, failBelow, fits, expected;
  };
  const Case cases[] = {{0, 0, 0, 0}, {0, 0, 3, 3}, {0, 2, 3, 2}, {1, 2, 3, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.forecast) + " " +
                 std::to_string(c.failBelow) + " " + std::to_string(c.fits));
    ReadOptions options;
    options.forecast = c.forecast;
    options.failBelow = c.failBelow;
    options.fits = c.fits;
    EXPECT_EQ(gatesOf(options).forecastSize, c.expected);
  }
}

// Runs at their edges as the table and JSON show them.
TEST(Runs, EdgeRunsInTheTableAndJson) {
  struct Case {
    const char *name;
    std::string file;
    std::vector<uint64_t> rooms;
    uint64_t forecast;
    const char *cell;    // in the table's row
    const char *absent;  // from the table's row, if any
    std::vector<std::pair<const char *, nlohmann::json>> fields;
  };
  const std::vector<Case> cases = {
      {"standard input",
       "-",
       rooms(10 * kMiB, 0, 3),
       0,
       " stdin",
       " -\n",
       {{"file", "-"}}},
      {"no report",
       "none.log",
       {},
       0,
       "not read",
       "too few reports",
       {{"lowest_room", nullptr}, {"trend_low", nullptr}}},
      {"one report",
       "one.log",
       {5 * kMiB},
       0,
       "5.00 MiB (1)",
       nullptr,
       {{"lowest_room", 5 * kMiB},
        {"first_room", 5 * kMiB},
        {"lowest_report", 1}}},
      {"two reports: an open interval",
       "two.log",
       rooms(5 * kMiB, -kMiBStep, 2),
       0,
       "(open)",
       "unclear",
       {{"trend_low", nullptr}, {"trend_high", nullptr}}},
      {"unclear",
       "swing.log",
       swinging(),
       0,
       " unclear ",
       "(open)",
       {{"trend_clear", false}}},
      {"rising with a size",
       "up.log",
       rooms(10 * kMiB, kMiBStep, 10),
       5 * kMiB,
       "not below",
       nullptr,
       {{"forecast_time", nullptr}}},
      {"falling with a size",
       "down.log",
       rooms(100 * kMiB, -kMiBStep, 10),
       5 * kMiB,
       "2026-12-18T",
       nullptr,
       {{"forecast_report", nullptr}}},
      {"equal lowest rooms",
       "flat.log",
       {9 * kMiB, 3 * kMiB, 3 * kMiB, 4 * kMiB},
       0,
       "3.00 MiB (2)",
       nullptr,
       {{"lowest_report", 2}, {"lowest_line", 4}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.forecast = c.forecast;
    RunTracker tracker(options);
    uint64_t number = 0;
    addReports(&tracker, c.file, c.rooms, true, 0, &number);
    const std::string table = runsText(tracker.runs(), OutputFormat::table);
    const std::string row = lineOf(table, 2) + "\n";
    EXPECT_NE(row.find(c.cell), std::string::npos) << row;
    if (c.absent) {
      EXPECT_EQ(row.find(c.absent), std::string::npos) << row;
    }
    const nlohmann::json object =
        nlohmann::json::parse(runsText(tracker.runs(), OutputFormat::json));
    for (const auto &[key, value] : c.fields) {
      EXPECT_EQ(object[key], value) << key;
    }
  }
}

// Each figure in its own words in every form, in one order, its medians of
// its own figure of the runs.
TEST(Baseline, EachFigureInItsOwnWordsInEveryForm) {
  const std::vector<RunFigures> release = side("b", 4, 100, 20, 20);
  const std::vector<RunFigures> candidate = side("c", 4, 300, 20, 20);
  const std::vector<Comparison> all = compareRuns(release, candidate);
  const std::string table = comparisonText(all, OutputFormat::table);
  const std::string csv = comparisonText(all, OutputFormat::csv);
  const std::string json = comparisonText(all, OutputFormat::json);
  EXPECT_EQ(lineOf(csv, 0),
            "figure,unit,baseline_runs,candidate_runs,baseline,candidate,"
            "change_percent,test,p,exact,noise,worse");
  // The pointer to a member lets one loop read either room from a run, so a figure that took the
  // other's values would be caught.
  struct Figure {
    Comparison::Figure figure;
    const char *name;
    const char *key;
    const char *unit;
    uint64_t RunFigures::*room;  // none for the trend
  };
  const Figure figures[] = {
      {Comparison::Figure::lowestRoom, "lowest room", "lowest_room", "bytes",
       &RunFigures::lowestRoom},
      {Comparison::Figure::endRoom, "room at the end", "end_room", "bytes",
       &RunFigures::lastRoom},
      {Comparison::Figure::trend, "trend", "trend", "bytes_per_hour", nullptr},
  };
  ASSERT_EQ(all.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Figure &f = figures[i];
    SCOPED_TRACE(f.key);
    EXPECT_EQ(all[i].figure, f.figure);
    EXPECT_STREQ(figureName(f.figure), f.name);
    // The table and the CSV open with a line of their own, so figure i is on line i + 1; the JSON
    // has none and starts at line i.
    EXPECT_EQ(lineOf(table, i + 1).rfind("  " + std::string(f.name) + ": ", 0),
              0u)
        << table;
    EXPECT_EQ(lineOf(csv, i + 1)
                  .rfind(std::string(f.key) + "," + f.unit + ",4,4,", 0),
              0u)
        << csv;
    const nlohmann::json object = nlohmann::json::parse(lineOf(json, i));
    EXPECT_EQ(object["figure"], f.key);
    EXPECT_EQ(object["unit"], f.unit);
    // The trend's medians are slopes, not a room, and are checked against the runs in the test
    // above.
    if (f.room == nullptr) continue;
    for (const bool before : {true, false}) {
      std::vector<double> rooms;
      for (const RunFigures &run : before ? release : candidate) {
        rooms.push_back(static_cast<double>(run.*f.room));
      }
      EXPECT_DOUBLE_EQ(before ? all[i].baseline : all[i].candidate,
                       median(rooms));
    }
  }
  // A figure with no p-value leaves its field empty.
  EXPECT_NE(comparisonText(
                compareRuns(side("b", 1, 100, 0, 20), side("c", 1, 300, 0, 20)),
                OutputFormat::csv)
                .find(",intervals,,"),
            std::string::npos);
}

// A side of count runs as a tracker makes them, each losing loss bytes a
// 16th of an hour from 2000 MiB and a MiB more for each run before.
std::vector<RunFigures> flatSide(const std::string &name, size_t count,
                                 int64_t loss) {
  RunTracker tracker{ReadOptions()};
  uint64_t number = 0;
  for (size_t i = 0; i < count; ++i) {
    addReports(&tracker, name + std::to_string(i) + ".log",
               rooms(2000 * kMiB + i * kMiB, -loss, 17), true, 0, &number);
  }
  return tracker.runs();
}

// Sides with runs missing, runs not counted, and medians at 0 or equal.
TEST(Baseline, SidesAtTheirEdges) {
  struct Case {
    const char *name;
    std::vector<RunFigures> baseline;
    std::vector<RunFigures> candidate;
    Comparison::Figure figure;
    size_t baselineRuns, candidateRuns;
    bool worse;
    nlohmann::json change;  // JSON's change_percent
    const char *row;        // the table's row of the figure
    Verdict verdict;        // --fail-regression=10's
    const char *gate;       // its reason where it fails, "" for none
  };
  std::vector<RunFigures> cutBaseline = flatSide("b", 4, 0);
  RunFigures cut = cutBaseline.front();
  cut.read = false;  // a gzip cut short: its figures are not counted
  cut.lowestRoom = 1;
  cutBaseline.push_back(cut);
  // Three read and one not: too few to test, however many were named.
  std::vector<RunFigures> threeRead = flatSide("b", 3, 0);
  threeRead.push_back(cut);
  const std::vector<Case> cases = {
      {"no candidate run",
       flatSide("b", 4, 0),
       {},
       Comparison::Figure::lowestRoom,
       4,
       0,
       false,
       nullptr,
       "lowest room: no run to compare (baseline 4, candidate 0)",
       Verdict::cannotTell,
       ""},
      {"a baseline run not read", cutBaseline, flatSide("c", 4, 0),
       Comparison::Figure::lowestRoom, 4, 4, false, 0.0,
       "(+0.0%), ~ (p=1.000); runs 4 and 4", Verdict::pass, ""},
      // Medians of 2001.5 MiB (4 runs) and 2001 MiB (3 runs).
      {"four and three runs, within 10%", flatSide("b", 4, 0),
       flatSide("c", 3, 0), Comparison::Figure::lowestRoom, 4, 3, true,
       (2001.0 - 2001.5) / 2001.5 * 100,
       "(-0.0%), ~ (too few runs); runs 4 and 3", Verdict::cannotTell, ""},
      {"three and four runs, better", flatSide("b", 3, 0), flatSide("c", 4, 0),
       Comparison::Figure::endRoom, 3, 4, false,
       (2001.5 - 2001.0) / 2001.0 * 100,
       "(+0.0%), ~ (too few runs); runs 3 and 4", Verdict::cannotTell, ""},
      {"three of four baseline runs read", threeRead, flatSide("c", 4, 0),
       Comparison::Figure::lowestRoom, 3, 4, false,
       (2001.5 - 2001.0) / 2001.0 * 100, "~ (too few runs); runs 3 and 4",
       Verdict::cannotTell, ""},
      {"one run a side, the same", flatSide("b", 1, 0), flatSide("c", 1, 0),
       Comparison::Figure::lowestRoom, 1, 1, false, 0.0,
       "~ (too few runs); runs 1 and 1", Verdict::cannotTell, ""},
      {"equal medians", flatSide("b", 4, 64), flatSide("c", 4, 64),
       Comparison::Figure::trend, 4, 4, false, 0.0, "(+0.0%)", Verdict::pass,
       ""},
      {"a flat baseline trend", flatSide("b", 4, 0), flatSide("c", 4, 64),
       Comparison::Figure::trend, 4, 4, true, nullptr, "(from 0), p=0.029",
       Verdict::fail,
       "the trend is worse than the baseline's by more than any share of 0 "
       "(more than 10%)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Comparison> all = compareRuns(c.baseline, c.candidate);
    const Comparison &compared = figure(all, c.figure);
    EXPECT_EQ(compared.baselineRuns, c.baselineRuns);
    EXPECT_EQ(compared.candidateRuns, c.candidateRuns);
    EXPECT_EQ(compared.worse, c.worse);
    const size_t at = static_cast<size_t>(c.figure);
    const nlohmann::json object = nlohmann::json::parse(
        lineOf(comparisonText(all, OutputFormat::json), at));
    EXPECT_EQ(object["change_percent"], c.change);
    EXPECT_EQ(object["worse"], c.worse);
    const std::string row =
        lineOf(comparisonText(all, OutputFormat::table), at + 1);
    EXPECT_NE(row.find(c.row), std::string::npos) << row;
    const GateVerdict gate = regressionVerdicts({compared}, 10).front();
    EXPECT_EQ(gate.verdict, c.verdict) << gate.reason;
    if (gate.verdict == Verdict::fail) {
      EXPECT_EQ(gate.reason.rfind(c.gate, 0), 0u) << gate.reason;
    }
    EXPECT_EQ(gate.verdict == Verdict::fail, *c.gate != '\0');
  }
}

// The change from a baseline of 0 or 1, and a gate at its very percent.
TEST(Baseline, ChangeAndGateAtTheirBoundaries) {
  struct Case {
    double baseline, candidate, worsePercent;
    std::optional<double> change;
    bool regressed;  // at 10%
  };
  const Case cases[] = {
      {0, 5, 0, std::nullopt, false},
      {1, 2, 0, 100, false},
      {100, 90, 10, -10, false},
      {100, 89.9, 10.1, -10.1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.baseline) + " -> " +
                 std::to_string(c.candidate));
    Comparison compared;
    compared.baseline = c.baseline;
    compared.candidate = c.candidate;
    compared.worse = c.worsePercent > 0;
    compared.worsePercent = c.worsePercent;
    compared.noise = false;
    compared.test = Comparison::Test::rankTest;
    compared.baselineRuns = compared.candidateRuns = kLeastRankTestRuns;
    ASSERT_EQ(compared.changePercent().has_value(), c.change.has_value());
    if (c.change) {
      EXPECT_NEAR(*compared.changePercent(), *c.change, 1e-9);
    }
    EXPECT_EQ(compared.regressed(10), c.regressed);
  }
}

TEST(Baseline, NoRunOrMixedUnitsIsNoise) {
  const std::vector<Comparison> none = compareRuns({}, side("c", 4, 300, 0, 0));
  for (const Comparison &c : none) {
    EXPECT_TRUE(c.noise);
    // Even a limit of 0% must not fail a figure that is noise.
    EXPECT_FALSE(c.regressed(0));
  }
  std::vector<RunFigures> perReport = side("b", 4, 100, 20, 20);
  // Only the unit is changed and the slopes stay as they were, so the mismatch alone must stop the
  // comparison.
  for (RunFigures &run : perReport) run.trend.unit = TrendUnit::report;
  // A copy, not a reference: the list returned by compareRuns is gone at the end of this
  // statement.
  const Comparison trend =
      figure(compareRuns(perReport, side("c", 4, 300, 20, 20)),
             Comparison::Figure::trend);
  EXPECT_EQ(trend.test, Comparison::Test::mixedUnits);
  EXPECT_FALSE(trend.regressed(0));
  // A run whose trend is open counts for its rooms, not for the trend.
  std::vector<RunFigures> open = side("b", 4, 100, 20, 20);
  // One open fit of four leaves 3 runs for the trend, while all 4 still count for the rooms.
  open[0].trend.fit.bounded = false;
  const std::vector<Comparison> some =
      compareRuns(open, side("c", 4, 300, 20, 20));
  EXPECT_EQ(figure(some, Comparison::Figure::trend).baselineRuns, 3u);
  EXPECT_EQ(figure(some, Comparison::Figure::lowestRoom).baselineRuns, 4u);
  const std::string text = comparisonText(
      compareRuns(side("b", 4, 100, 20, 20), side("c", 4, 300, 20, 20)),
      OutputFormat::table);
  // Both medians are losses, so the trend's line starts with a minus sign. The p-value is that of
  // four a side fully apart, 2 of 70 rounded to 0.029.
  EXPECT_NE(text.find("  trend: -"), std::string::npos) << text;
  EXPECT_NE(text.find("p=0.029"), std::string::npos) << text;
}

}  // namespace
