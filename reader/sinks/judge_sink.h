// judge_sink.h: the gates over the whole read, or over each writer's
// series (--writer, or the writers the log names), and the read's trend.
#ifndef TARQUELLON_READER_SINKS_JUDGE_SINK_H_
#define TARQUELLON_READER_SINKS_JUDGE_SINK_H_

#include <string>
#include <vector>

#include "reader/figures/trend.h"
#include "reader/judge/scope_judge.h"
#include "reader/judge/series_judge.h"
#include "reader/judge/verdict.h"
#include "reader/sinks/report_sink.h"

// A report below --fail-below told as it is read, once; the other gates'
// verdicts told at the end, where a report was read.
class JudgeSink : public ReportSink {
 public:
  // whole: the gates of the whole read; series: each writer's, split by
  // the pattern writer (empty: by the writers the log names, if any).
  JudgeSink(const Gates &whole, const Gates &series, const std::string &writer,
            TextOut err);

  void report(const SunkReport &report) override;
  void finish(const ReadEnd &end) override;

  // The whole read's trend so far.
  Trend trend() const { return judges_->whole.trend(); }
  // Each gate's verdict over the whole read, once finished.
  const std::vector<GateVerdict> &verdicts() const { return verdicts_; }

 private:
  struct Judges {
    ScopeJudge whole;
    SeriesJudge series;
  };
  AmendableState<Judges> judges_;
  TextOut err_;
  std::string toldBelow_;  // the --fail-below line told last
  std::vector<GateVerdict> verdicts_;
};

#endif  // TARQUELLON_READER_SINKS_JUDGE_SINK_H_
