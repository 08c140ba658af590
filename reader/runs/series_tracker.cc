// series_tracker.cc: each report into its writer's series, as SeriesJudge
// puts it into its writer's judge.
#include "reader/runs/series_tracker.h"

#include <utility>

#include "reader/judge/series_judge.h"
#include "reader/text/text_escape.h"

namespace {

// The key of the writers past the most judged apart: no writer's name,
// which is text of one line.
const char *const kOtherWriters = "\n";

}  // namespace

SeriesTracker::SeriesTracker(const ReadOptions &options, std::string files)
    : gates_(gatesOf(options)),
      files_(std::move(files)),
      byPattern_(!options.writer.empty()) {
  if (byPattern_) {
    pattern_ = std::regex(options.writer);
    return;
  }
  RunFigures figures;
  figures.file = files_;
  series_.push_back(
      {std::move(figures), ScopeJudge(gates_, fileScope(files_)), {}, {}});
  // Under the empty key, so that reports naming no writer still find this series once the log has
  // named others.
  byKey_.emplace("", 0);
}

SeriesTracker::Series &SeriesTracker::seriesOf(const LogReport &report) {
  std::string writer;
  if (byPattern_) {
    writer = writerOf(report.label, pattern_);
  } else if (byLog_ || !report.writer.empty()) {
    // Until a writer is named, the constructor's series is the only one. Still empty, it goes, and
    // its key with it, or "" would lead to the next series made at index 0.
    if (!byLog_ && series_.front().figures.reports == 0) {
      series_.clear();
      byKey_.clear();
    }
    // Never unset by a later report: from here a report naming no writer is looked up by key,
    // since the front series may be a named writer's.
    byLog_ = true;
    writer = report.writer;
  } else {
    return series_.front();
  }
  auto found = byKey_.find(writer);
  // Only a writer without a series is turned to the shared one, so series_ holds at most
  // kMostWriters + 1. The second lookup misses just once, when the shared series is yet to be
  // made.
  if (found == byKey_.end() && series_.size() >= kMostWriters) {
    writer = kOtherWriters;
    found = byKey_.find(writer);
  }
  if (found != byKey_.end()) return series_[found->second];
  // Its scope as the judge's, whose verdicts these are.
  RunFigures figures;
  figures.file = files_;
  std::string scope;
  if (writer == kOtherWriters) {
    figures.otherWriters = true;
    scope = "other writers";
  } else if (writer.empty()) {
    scope = "no writer";
  } else {
    figures.writer = writer;
    appendForTerminal(&scope, "writer " + writer, std::string::npos);
  }
  // The size before the push is the new series' index.
  byKey_.emplace(writer, series_.size());
  series_.push_back({std::move(figures), ScopeJudge(gates_, scope), {}, {}});
  return series_.back();
}

void SeriesTracker::report(const LogReport &report,
                           const ReportFigures &figures) {
  Series &series = seriesOf(report);
  addToRun(&series.figures, report, figures, /*keepCurve=*/false);
  series.judge.report(report, figures);
}

void SeriesTracker::reportAhead(const LogReport &report,
                                const ReportFigures &figures) {
  // All three are copied, since this report may add a series, drop the empty first one or set
  // byLog_. Only one step back is kept.
  beforeAhead_ = Kept{byKey_, series_, byLog_};
  this->report(report, figures);
}

void SeriesTracker::amendLast(const LogReport &report,
                              const ReportFigures &figures) {
  if (!beforeAhead_) return;
  // Copied, not moved out, so the same report can be amended again. A report() since the one ahead
  // would be undone too.
  byKey_ = beforeAhead_->byKey;
  series_ = beforeAhead_->series;
  byLog_ = beforeAhead_->byLog;
  this->report(report, figures);
}

void SeriesTracker::end(bool read) {
  ended_ = seriesSoFar();
  for (RunFigures &figures : ended_) {
    figures.read = read && figures.reports > 0;
  }
}

std::vector<RunFigures> SeriesTracker::seriesSoFar() {
  std::vector<RunFigures> figures;
  for (Series &series : series_) {
    // Unset before the first judging, so a series of 0 reports is judged too. An amended report
    // leaves the count as it was, say 2, but judgedAt went back with the series to 1 or less, so
    // it is judged again.
    if (series.judgedAt != series.figures.reports) {
      // Closed on a copy: the running figures go on taking reports.
      series.judged = series.figures;
      closeRun(&series.judged, series.judge, gates_.forecastSize);
      series.judgedAt = series.figures.reports;
    }
    figures.push_back(series.judged);
  }
  return figures;
}
