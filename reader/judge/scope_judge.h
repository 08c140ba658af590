// scope_judge.h: --fail-below and --fail-trend judged over one scope (the
// whole read, one run, one series) as its reports come.
#ifndef TARQUELLON_READER_JUDGE_SCOPE_JUDGE_H_
#define TARQUELLON_READER_JUDGE_SCOPE_JUDGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/figures/report_figures.h"
#include "reader/figures/trend.h"
#include "reader/judge/verdict.h"
#include "reader/log/report.h"
#include "reader/options/rate_option.h"
#include "reader/options/read_options.h"

// A trend is judged on no fewer points than this: fewer are never a pass.
constexpr size_t kLeastTrendPoints = 5;

// The gates asked for, and the size the trend's forecast is of.
struct Gates {
  uint64_t failBelow = 0;  // 0: none
  std::optional<TrendRate> failTrend;
  uint64_t forecastSize = 0;
  TrendWindow window;  // the reports the trend weighs
};
// As the options give them: the forecast of --forecast's size, else
// --fail-below's, else --fits'; the window of --window.
Gates gatesOf(const ReadOptions &options);

// The trend's gate on a trend already fitted in the rate's unit, over
// points of it: fail where room is lost faster than the rate and the 95%
// interval excludes 0; pass where no part of the interval loses faster
// than the rate; else, and on fewer than kLeastTrendPoints points, cannot
// tell. A scope whose times go back more than once cannot tell either
// (ScopeJudge).
Verdict trendVerdict(const Trend &trend, const TrendRate &rate);

// One scope's reports, their points for the trend and their verdicts.
class ScopeJudge {
 public:
  // scope: how its messages begin ("" for the whole read, "FILE" for a
  // run), shown for a terminal already.
  ScopeJudge(const Gates &gates, std::string scope);

  // A report with its figures, its time worked out. Where it is the first
  // to cross --fail-below, the verdict, to be told at once; else null.
  const GateVerdict *report(const LogReport &report,
                            const ReportFigures &figures);
  // The verdicts over every report given, once: each gate asked for, in
  // the order below, trend.
  std::vector<GateVerdict> finish() const;

  // The whole reports' points, for the trend the scope shows.
  const TrendPoints &points() const { return points_; }
  // The trend it shows: per hour where every whole report has a time.
  Trend trend() const;
  uint64_t reports() const { return reports_; }
  bool anyNotWhole() const { return notWhole_ > 0; }

 private:
  GateVerdict judgeTrend() const;

  Gates gates_;
  std::string scope_;
  TrendPoints points_;
  uint64_t reports_ = 0;
  uint64_t notWhole_ = 0;
  uint64_t lastLine_ = 0;
  std::string lastFile_;
  // The times of whole reports, as read: how often one goes back from the
  // one before (rotated files named newest first, a clock stepped back:
  // once; writers interleaved: again and again).
  std::optional<LogTime> lastTime_;
  uint64_t stepsBack_ = 0;
  std::optional<GateVerdict> below_;  // the first report below
};

// A file's name as a scope: "stdin" for "-", shown for a
// terminal.
std::string fileScope(const std::string &file);

#endif  // TARQUELLON_READER_JUDGE_SCOPE_JUDGE_H_
