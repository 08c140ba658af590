// scope_judge_test.cc: the three verdicts of each gate on runs made here
// (steady, noisy, two writers in one scope, flat, short, slow), the trend's
// slope and interval against a computation of the test's own.
#include "reader/judge/scope_judge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr double kMiB = 1048576;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

TrendRate rate(const std::string &text, double mebibytes, bool perReport) {
  TrendRate made;
  made.text = text;
  made.perReport = perReport;
  made.bytes = mebibytes * kMiB;
  return made;
}

struct Sample {
  int64_t seconds;  // from kStart; negative: untimed
  double mib;
};

// A report a minute for an hour: from startMiB, losing lossMiB an hour,
// with up to noiseMiB either way, the same each time for a seed.
std::vector<Sample> run(double startMiB, double lossMiB, double noiseMiB,
                        uint32_t seed, int minutes = 60) {
  std::vector<Sample> samples;
  uint32_t state = seed * 2654435761u + 1;
  for (int minute = 0; minute <= minutes; ++minute) {
    state = state * 1664525u + 1013904223u;
    const double noise =
        noiseMiB * (static_cast<double>(state >> 8) / 8388608.0 - 1);
    samples.push_back(
        Sample{minute * 60, startMiB - lossMiB * minute / 60 + noise});
  }
  return samples;
}

ScopeJudge judged(const Gates &gates, const std::vector<Sample> &samples) {
  ScopeJudge judge(gates, "");
  uint64_t number = 0;
  for (const Sample &sample : samples) {
    LogReport report;
    report.number = ++number;
    report.file = "soak.log";
    report.line = number * 3;
    ReportFigures figures;
    figures.largestSize = static_cast<uint64_t>(sample.mib * kMiB);
    figures.mappable = figures.largestSize;
    if (sample.seconds >= 0) {
      LogTime time;
      time.local = kStart + sample.seconds;
      time.zone = LogTime::Zone::utc;
      figures.time = time;
    }
    judge.report(report, figures);
  }
  return judge;
}

// The slope and its 95% interval in MiB an hour, every slope sorted: Sen's
// ranks, with no ties (the samples here have none but the flat run's).
struct Expected {
  double slope;
  double low;
  double high;
};
Expected independentFit(const std::vector<Sample> &samples) {
  std::vector<double> slopes;
  for (size_t i = 0; i < samples.size(); ++i) {
    for (size_t j = i + 1; j < samples.size(); ++j) {
      slopes.push_back(
          (samples[j].mib - samples[i].mib) /
          static_cast<double>(samples[j].seconds - samples[i].seconds) * 3600);
    }
  }
  std::sort(slopes.begin(), slopes.end());
  const double n = static_cast<double>(samples.size());
  const double c =
      1.959963984540054 * std::sqrt(n * (n - 1) * (2 * n + 5) / 18);
  const double count = static_cast<double>(slopes.size());
  const size_t m = slopes.size();
  const double median =
      m % 2 == 1 ? slopes[m / 2] : (slopes[m / 2 - 1] + slopes[m / 2]) / 2;
  const auto low = static_cast<size_t>(std::round((count - c) / 2)) - 1;
  const auto high = static_cast<size_t>(std::round((count + c) / 2));
  return Expected{median, slopes[low], slopes[high]};
}

TEST(ScopeJudge, TheTrendPassesOnlyOnEvidence) {
  // Two writers in one scope: one from 2000 MiB, one from 1000 MiB, each
  // losing 300 MiB an hour, their reports in turn.
  std::vector<Sample> twoWriters;
  const std::vector<Sample> high = run(2000, 300, 2, 7);
  const std::vector<Sample> low = run(1000, 300, 2, 8);
  for (size_t i = 0; i < high.size(); ++i) {
    twoWriters.push_back(high[i]);
    twoWriters.push_back(Sample{low[i].seconds + 20, low[i].mib});
  }
  struct Case {
    const char *name;
    std::vector<Sample> samples;
    Verdict verdict;
    const char *reason;  // how it begins
    bool independent;    // compare the fit with the test's own
  };
  const Case cases[] = {
      {"steady loss", run(2000, 300, 5, 1), Verdict::fail,
       "room left to map lost faster than 100M/h: ", true},
      {"slow loss", run(2000, 50, 5, 2), Verdict::pass,
       "room left to map lost no faster than 100M/h", true},
      {"loss near the rate", run(2000, 80, 60, 3), Verdict::cannotTell,
       "--fail-trend=100M/h: cannot tell: the 95% interval reaches a loss "
       "faster than the rate: ",
       true},
      {"noisy loss", run(40000, 300, 3000, 2), Verdict::cannotTell,
       "--fail-trend=100M/h: cannot tell: lost faster than the rate, but "
       "the 95% interval reaches 0: ",
       true},
      // Both lose as fast: the pairs across them cancel out.
      {"two writers", twoWriters, Verdict::fail,
       "room left to map lost faster than 100M/h: ", false},
      {"flat", run(2000, 0, 0, 5), Verdict::pass,
       "room left to map lost no faster than 100M/h", false},
      {"flat, four reports", run(2000, 0, 0, 5, 3), Verdict::cannotTell,
       "--fail-trend=100M/h: too few reports to judge the trend by: ", false},
      {"steady loss, four reports", run(2000, 3000, 0, 6, 3),
       Verdict::cannotTell,
       "--fail-trend=100M/h: too few reports to judge the trend by: ", false},
      {"steady loss, five reports", run(2000, 3000, 1, 6, 4), Verdict::fail,
       "room left to map lost faster than 100M/h: ", true},
  };
  Gates gates;
  gates.failTrend = rate("100M/h", 100, false);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ScopeJudge judge = judged(gates, c.samples);
    const std::vector<GateVerdict> verdicts = judge.finish();
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].gate, GateKind::trend);
    EXPECT_EQ(verdicts[0].verdict, c.verdict);
    EXPECT_EQ(verdicts[0].reason.rfind(c.reason, 0), 0u) << verdicts[0].reason;
    if (c.independent) {
      const Trend trend = judge.trend();
      const Expected expected = independentFit(c.samples);
      ASSERT_TRUE(trend.fit.bounded);
      // The rooms are whole bytes: within a byte's share of each slope.
      EXPECT_NEAR(trend.fit.slope / kMiB, expected.slope, 1e-3);
      EXPECT_NEAR(trend.fit.low / kMiB, expected.low, 1e-3);
      EXPECT_NEAR(trend.fit.high / kMiB, expected.high, 1e-3);
    }
  }
}

TEST(ScopeJudge, AFailNeedsTheRateCrossedAndZeroOutsideTheInterval) {
  // One steady run, the rate moved across its slope and its interval.
  const std::vector<Sample> samples = run(2000, 300, 40, 9);
  const Expected fit = independentFit(samples);
  ASSERT_LT(fit.high, 0);
  struct Case {
    double rateMiB;
    Verdict verdict;
  };
  const Case cases[] = {
      {-fit.slope - 1, Verdict::fail},        // past the rate
      {-fit.slope + 1, Verdict::cannotTell},  // the slope short of it
      {-fit.low - 1, Verdict::cannotTell},    // the interval reaches past it
      {-fit.low, Verdict::pass},              // no part of it faster
      {-fit.low + 1, Verdict::pass},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rateMiB);
    Gates gates;
    gates.failTrend = rate("R", c.rateMiB, false);
    const std::vector<GateVerdict> verdicts = judged(gates, samples).finish();
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].verdict, c.verdict) << verdicts[0].reason;
  }
}

TEST(ScopeJudge, CannotTellWhereTheTimesGoBackMoreThanOnce) {
  Gates gates;
  gates.failTrend = rate("100M/h", 100, false);
  // Once, as rotated files named newest first: judged; twice: not.
  std::vector<Sample> once = run(2000, 300, 5, 1);
  std::rotate(once.begin(), once.begin() + 30, once.end());
  EXPECT_EQ(judged(gates, once).finish().at(0).verdict, Verdict::fail);
  std::vector<Sample> twice = once;
  std::swap(twice[5], twice[6]);
  const GateVerdict verdict = judged(gates, twice).finish().at(0);
  EXPECT_EQ(verdict.verdict, Verdict::cannotTell);
  EXPECT_EQ(verdict.reason,
            "--fail-trend=100M/h: the times go back 2 times: more than one "
            "writer? --writer=REGEX judges each on its own");
}

TEST(ScopeJudge, ARateInTimeNeedsEveryReportTimed) {
  std::vector<Sample> samples = run(2000, 300, 5, 1);
  samples[10].seconds = -1;
  Gates gates;
  gates.failTrend = rate("100M/h", 100, false);
  std::vector<GateVerdict> verdicts = judged(gates, samples).finish();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].verdict, Verdict::cannotTell);
  EXPECT_EQ(verdicts[0].reason.rfind("--fail-trend=100M/h: not every report "
                                     "has a time",
                                     0),
            0u);
  // A rate a report is judged without them: 5 MiB a report.
  gates.failTrend = rate("1M/report", 1, true);
  verdicts = judged(gates, samples).finish();
  EXPECT_EQ(verdicts[0].verdict, Verdict::fail) << verdicts[0].reason;
}

TEST(ScopeJudge, BelowNamesTheFirstReportBelowOnce) {
  Gates gates;
  gates.failBelow = static_cast<uint64_t>(1990 * kMiB);
  ScopeJudge judge(gates, "soak.log");
  uint64_t told = 0;
  const double rooms[] = {2000, 1989, 1980, 2000};
  for (size_t i = 0; i < 4; ++i) {
    LogReport report;
    report.number = i + 1;
    report.file = "soak.log";
    report.line = i * 10 + 1;
    ReportFigures figures;
    figures.largestSize = static_cast<uint64_t>(rooms[i] * kMiB);
    figures.mappable = figures.largestSize;
    if (judge.report(report, figures) != nullptr) ++told;
  }
  EXPECT_EQ(told, 1u);
  const std::vector<GateVerdict> verdicts = judge.finish();
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].verdict, Verdict::fail);
  EXPECT_EQ(verdicts[0].line, 11u);
  EXPECT_EQ(verdicts[0].reason,
            "report 2 (soak.log:11) has a largest free region of 1989.000 MiB, "
            "below 1990.000 MiB");

  // At the threshold is no crossing.
  gates.failBelow = static_cast<uint64_t>(1980 * kMiB);
  ScopeJudge at(gates, "soak.log");
  for (size_t i = 0; i < 4; ++i) {
    LogReport report;
    report.number = i + 1;
    ReportFigures figures;
    figures.largestSize = static_cast<uint64_t>(rooms[i] * kMiB);
    figures.mappable = figures.largestSize;
    EXPECT_EQ(at.report(report, figures), nullptr);
  }
  EXPECT_EQ(at.finish().at(0).verdict, Verdict::pass);

  // Nothing read is no pass.
  gates.failTrend = rate("1M/report", 1, true);
  ScopeJudge none(gates, "empty.log");
  const std::vector<GateVerdict> unread = none.finish();
  ASSERT_EQ(unread.size(), 2u);
  EXPECT_EQ(unread[0].verdict, Verdict::cannotTell);
  EXPECT_EQ(unread[1].verdict, Verdict::cannotTell);
  EXPECT_EQ(unread[1].reason,
            "empty.log: --fail-trend=1M/report: no whole report to weigh the "
            "trend over");
  EXPECT_EQ(worstOf(unread), Verdict::cannotTell);
}

TEST(Verdicts, CannotTellComesBeforeFailAsStatus2Before1) {
  const GateVerdict pass{GateKind::below, Verdict::pass, "", 0, ""};
  const GateVerdict fail{GateKind::below, Verdict::fail, "", 0, ""};
  const GateVerdict unsure{GateKind::trend, Verdict::cannotTell, "", 0, ""};
  EXPECT_EQ(worstOf({}), Verdict::pass);
  EXPECT_EQ(worstOf({pass, fail}), Verdict::fail);
  EXPECT_EQ(worstOf({fail, unsure, pass}), Verdict::cannotTell);
  EXPECT_EQ(static_cast<int>(Verdict::cannotTell), 2);
}

}  // namespace
