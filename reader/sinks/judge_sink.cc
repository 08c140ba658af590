// judge_sink.cc: the gates as the reports come, and their verdicts.
#include "reader/sinks/judge_sink.h"

#include <utility>

JudgeSink::JudgeSink(const Gates &whole, const Gates &series,
                     const std::string &writer, TextOut err)
    : judges_(Judges{ScopeJudge(whole, ""), SeriesJudge(series, writer)}),
      err_(std::move(err)) {}

void JudgeSink::report(const SunkReport &sunk) {
  Judges &judges = judges_.weighing(sunk.weighing);
  const LogReport &report = sunk.report;
  if (judges.series.beginsWriters(report)) {
    judges.series.namedByLog(judges.whole);
  }
  const GateVerdict *below = judges.whole.report(report, sunk.figures);
  if (judges.series.bySeries()) {
    below = judges.series.report(report, sunk.figures);
  }
  // A report amended is weighed again; a line told of it already is not
  // told again.
  if (below != nullptr &&
      (sunk.weighing != Weighing::amended || below->reason != toldBelow_)) {
    toldBelow_ = below->reason;
    err_("tarquellon-read: " + below->reason + "\n");
  }
}

void JudgeSink::finish(const ReadEnd &end) {
  verdicts_ = judges_->series.bySeries() ? judges_->series.finish()
                                         : judges_->whole.finish();
  // A report below was told as it was read; no report read is told as
  // such.
  for (const GateVerdict &verdict : verdicts_) {
    if (verdict.verdict != Verdict::pass && verdict.gate != GateKind::below &&
        end.reports > 0) {
      err_("tarquellon-read: " + verdict.reason + "\n");
    }
  }
}
