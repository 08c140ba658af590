// series_judge_test.cc: two writers in one log, each judged on its own
// where --writer names them; the writer taken from a label, and the
// writers past the most judged as one series.
#include "reader/judge/series_judge.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "reader/log/log_reader.h"
#include "reader/log/reference_reading_test_util.h"

namespace {

constexpr double kMiB = 1048576;
constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00

// A report of writer pid at the minute, with room mib.
// Where the log names a writer of its own (a journal's _PID), as the
// presenter gives it: the whole read so far its "no writer" series.
void add(SeriesJudge *judge, const std::string &pid, int64_t seconds,
         double mib, uint64_t number, const std::string &logWriter = "",
         ScopeJudge *whole = nullptr) {
  LogReport report;
  report.writer = logWriter;
  report.number = number;
  report.file = "app.log";
  report.line = number * 3;
  report.label = "2026-12-18 app[" + pid + "]: pid=" + pid;
  ReportFigures figures;
  figures.largestSize = static_cast<uint64_t>(mib * kMiB);
  figures.mappable = figures.largestSize;
  LogTime time;
  time.local = kStart + seconds;
  figures.time = time;
  if (whole != nullptr) {
    if (judge->beginsWriters(report)) judge->namedByLog(*whole);
    whole->report(report, figures);
    if (!judge->bySeries()) return;
  }
  judge->report(report, figures);
}

TEST(SeriesJudge, JudgesEachWriterOnItsOwn) {
  Gates gates;
  gates.failTrend = TrendRate{"100M/h", false, 100 * kMiB};
  // Writer 111 loses 300 MiB an hour from 2000 MiB; 222 is flat at 1000,
  // their reports in turn.
  const auto read = [](SeriesJudge *judge) {
    uint64_t number = 0;
    for (int minute = 0; minute <= 60; ++minute) {
      add(judge, "111", minute * 60, 2000 - 5.0 * minute, ++number);
      add(judge, "222", minute * 60 + 30, 1000, ++number);
    }
  };
  SeriesJudge split(gates, "pid=([0-9]+)");
  read(&split);
  const std::vector<GateVerdict> verdicts = split.finish();
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0].verdict, Verdict::fail);
  EXPECT_EQ(verdicts[0].reason.rfind("writer 111: room left to map lost "
                                     "faster than 100M/h: Trend of the room "
                                     "left to map: -300.0 MiB/h over all 61 "
                                     "reports",
                                     0),
            0u)
      << verdicts[0].reason;
  EXPECT_EQ(verdicts[1].verdict, Verdict::pass) << verdicts[1].reason;
  EXPECT_EQ(verdicts[1].reason.rfind("writer 222: ", 0), 0u);

  // As one series, the two are not judged apart.
  SeriesJudge whole(gates, "");
  read(&whole);
  EXPECT_FALSE(whole.bySeries());
  EXPECT_EQ(whole.finish().size(), 1u);
}

// The writers the log names (a journal's _PID, a container's stream): each
// a series, from the first report that names one; the reports before it one
// series of no writer. A pattern given names the writers in their place.
TEST(SeriesJudge, JudgesEachWriterTheLogNames) {
  Gates gates;
  gates.failTrend = TrendRate{"100M/h", false, 100 * kMiB};
  const auto read = [](SeriesJudge *judge, ScopeJudge *whole) {
    uint64_t number = 0;
    for (int minute = 0; minute < 6; ++minute) {
      add(judge, "0", minute * 60 - 3600, 3000, ++number, "", whole);
    }
    for (int minute = 0; minute <= 60; ++minute) {
      add(judge, "1", minute * 60, 2000 - 5.0 * minute, ++number, "pid 111",
          whole);
      add(judge, "1", minute * 60 + 30, 1000, ++number, "pid 222", whole);
    }
  };
  SeriesJudge byLog(gates, "");
  ScopeJudge whole(gates, "");
  read(&byLog, &whole);
  EXPECT_TRUE(byLog.bySeries());
  const std::vector<GateVerdict> verdicts = byLog.finish();
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts[0].reason.rfind("no writer: ", 0), 0u)
      << verdicts[0].reason;
  EXPECT_EQ(verdicts[0].verdict, Verdict::pass) << verdicts[0].reason;
  EXPECT_EQ(verdicts[1].reason.rfind("writer pid 111: room left to map lost "
                                     "faster than 100M/h",
                                     0),
            0u)
      << verdicts[1].reason;
  EXPECT_EQ(verdicts[1].verdict, Verdict::fail);
  EXPECT_EQ(verdicts[2].reason.rfind("writer pid 222: ", 0), 0u);
  EXPECT_EQ(verdicts[2].verdict, Verdict::pass) << verdicts[2].reason;
  // The whole read alone takes the two for one: it cannot tell.
  EXPECT_NE(whole.finish()[0].verdict, Verdict::pass);

  // --writer's pattern, which finds pid=1 in every label of a writer the
  // log names: one series of those, the rest of no writer.
  SeriesJudge byPattern(gates, "pid=([0-9]+)");
  ScopeJudge all(gates, "");
  read(&byPattern, &all);
  EXPECT_EQ(byPattern.series(), 2u);
}

// A rate a report is a writer's own: two writers without times, their
// reports in turn, each losing 5 MiB a report of its own, fail 3M/report
// apart (taken a report of the whole read apart, each would lose 2.5).
TEST(SeriesJudge, WeighsARateAReportInTheWritersOwnReports) {
  Gates gates;
  gates.failTrend = TrendRate{"3M/report", true, 3 * kMiB};
  SeriesJudge split(gates, "pid=([0-9]+)");
  uint64_t number = 0;
  for (int i = 0; i < 20; ++i) {
    for (const auto &[pid, start] : {std::pair{"111", 2000}, {"222", 1000}}) {
      LogReport report;
      report.number = ++number;
      report.file = "app.log";
      report.line = number * 3;
      report.label = std::string("pid=") + pid;
      ReportFigures figures;
      figures.largestSize = static_cast<uint64_t>((start - 5.0 * i) * kMiB);
      figures.mappable = figures.largestSize;
      split.report(report, figures);
    }
  }
  const std::vector<GateVerdict> verdicts = split.finish();
  ASSERT_EQ(verdicts.size(), 2u);
  for (const GateVerdict &verdict : verdicts) {
    SCOPED_TRACE(verdict.reason);
    EXPECT_EQ(verdict.verdict, Verdict::fail);
    EXPECT_NE(verdict.reason.find(": -5.00 MiB/report over all 20 reports"),
              std::string::npos);
  }
}

TEST(SeriesJudge, TakesTheWriterFromTheLabelsStart) {
  const std::regex pid("pid=([0-9]+)");
  struct Case {
    std::string label;
    std::string writer;
  };
  const std::string far(kWriterLabelBytes, 'x');
  const std::vector<Case> cases = {
      {"10:00 pid=42 up", "42"},
      {"10:00 no writer here", ""},
      {far.substr(0, kWriterLabelBytes - 6) + "pid=42", "42"},
      {far.substr(0, kWriterLabelBytes - 5) + "pid=42", "4"},
      {far + "pid=42", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label.substr(0, 20));
    EXPECT_EQ(writerOf(c.label, pid), c.writer);
  }
  // A group that takes no part names no writer.
  EXPECT_EQ(writerOf("pid", std::regex("pid(=([0-9]+))?")), "");
}

TEST(SeriesJudge, JudgesTheWritersPastTheMostAsOne) {
  Gates gates;
  gates.failBelow = static_cast<uint64_t>(10 * kMiB);
  SeriesJudge judge(gates, "pid=([0-9]+)");
  for (uint64_t i = 0; i < kMostWriters + 5; ++i) {
    add(&judge, std::to_string(i), static_cast<int64_t>(i), 2000, i + 1);
  }
  EXPECT_EQ(judge.series(), kMostWriters + 1);
  const std::vector<GateVerdict> verdicts = judge.finish();
  ASSERT_EQ(verdicts.size(), kMostWriters + 1);
  EXPECT_EQ(verdicts.back().reason.rfind("other writers: every report", 0), 0u)
      << verdicts.back().reason;
}

// The reports of a log read into a judge, as the reader gives them.
struct Judged : LogSink {
  SeriesJudge *judge;
  void report(const LogReport &report) override {
    judge->report(report, figuresOf(report, 0));
  }
  void problem(const std::string &, const std::string &) override {}
};

// Logs of writers in turn, each report's room in MiB: where the plain
// reading finds a series that cannot pass 1M/report, the judge passes none
// of them; where it finds none, as here, the judge passes.
TEST(SeriesJudge, PassesNoSeriesThePlainReadingCannot) {
  // rooms[w][i]: writer w's i-th report; writers in turn.
  // Labels with no digit where the writers are not split: one might be a
  // time.
  const auto log = [](const std::vector<std::vector<int>> &rooms,
                      bool byWriter) {
    std::string text;
    for (size_t i = 0; i < rooms[0].size(); ++i) {
      for (size_t w = 0; w < rooms.size(); ++w) {
        if (i >= rooms[w].size()) continue;
        char line[128];
        std::snprintf(
            line, sizeof line,
            "  %d.000Mb available from 0x10000000 to 0x%llX\n", rooms[w][i],
            0x10000000ull +
                static_cast<unsigned long long>(rooms[w][i]) * 1048576ull);
        text += "app pid=" + std::string(w == 0 ? "a" : "b") +
                (!byWriter ? ""
                 : w == 0  ? " pid=111"
                           : " pid=222") +
                " Checking for free address space...\n" + line +
                "End of address space check\n";
      }
    }
    return text;
  };
  const auto steady = [](int from, int by, size_t count) {
    std::vector<int> rooms;
    for (size_t i = 0; i < count; ++i) {
      rooms.push_back(from - by * static_cast<int>(i));
    }
    return rooms;
  };
  const struct {
    const char *name;
    std::vector<std::vector<int>> rooms;
    bool mayPass;  // by each writer
  } cases[] = {
      {"both lose 3M a report",
       {steady(2000, 3, 8), steady(1000, 3, 8)},
       false},
      {"one loses, one is flat",
       {steady(2000, 3, 8), steady(1000, 0, 8)},
       false},
      {"both flat", {steady(2000, 0, 8), steady(1000, 0, 8)}, true},
      {"one of four reports", {steady(2000, 0, 8), steady(1000, 0, 4)}, false},
      {"noisy, losing",
       {{2000, 1990, 1995, 1970, 1980, 1950, 1960, 1930}},
       false},
  };
  Gates gates;
  gates.failTrend = TrendRate{"1M/report", true, 1048576};
  for (const auto &c : cases) {
    for (const bool byWriter : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (byWriter ? ", by writer" : ""));
      const std::string text = log(c.rooms, byWriter);
      bool claims = false;
      const bool mayPass = referenceTrendMayPass(text, gates.failTrend->bytes,
                                                 byWriter, &claims);
      ASSERT_TRUE(claims);
      if (byWriter) {
        EXPECT_EQ(mayPass, c.mayPass);
      }
      SeriesJudge judge(gates, byWriter ? "pid=([0-9]+)" : "");
      Judged judged;
      judged.judge = &judge;
      LogReader reader(&judged);
      reader.beginFile("log");
      reader.feed(text.data(), text.size());
      reader.endFile();
      bool allPass = true;
      for (const GateVerdict &verdict : judge.finish()) {
        allPass = allPass && verdict.verdict == Verdict::pass;
      }
      if (!mayPass) {
        EXPECT_FALSE(allPass);
      }
      if (byWriter && c.mayPass) {
        EXPECT_TRUE(allPass);
      }
    }
  }
}

}  // namespace
