// presenter.h: the sinks of what tarquellon-read prints of the reports it
// reads, as the options ask for them, behind one tee.
#ifndef TARQUELLON_READER_PRESENTER_H_
#define TARQUELLON_READER_PRESENTER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/judge/verdict.h"
#include "reader/options/read_options.h"
#include "reader/sinks/closing_sinks.h"
#include "reader/sinks/judge_sink.h"
#include "reader/sinks/not_whole_sink.h"
#include "reader/sinks/picture_sinks.h"
#include "reader/sinks/report_tee.h"
#include "reader/sinks/row_sink.h"

// The one place that lists the outputs of the reports: each report, as a
// LogReader finds it, printed at once in the format asked for, with its
// figures (report_figures.h), and the read's pictures, gates and trend.
// The threshold is the room left to map: the largest block, or what a
// nearer limit leaves where that is less, and so is the trend, over the
// whole reports. Memory stays flat: the chart and the picture keep a
// fixed number of buckets, the trend its last kTrendReports reports and a
// slot for each second of the hour before the latest time. At the end
// (ReportTee::finish): the table's closing lines, after the chart where one
// was asked for, with the trend's, none where the picture takes the table's
// place or runs are read; JSON's last object, of the trend; then the
// gates' verdicts, on standard error, and last there the reports not
// whole, by their places.
class Presenter : public ReportTee {
 public:
  Presenter(const ReadOptions &options, TextOut out, TextOut err);

  // The trend as CSV, once finished.
  std::string summaryCsv() const;
  // The picture, with title (the logs read) at its top: of no report
  // where a baseline's runs are drawn in its place.
  std::string svg(const std::string &title) const { return map_.svg(title); }
  // The page to explore the run, with title (the logs read) at its top.
  std::string page(const std::string &title) const { return page_.page(title); }

  // Where the rows and changes written ahead go without a copy: text that
  // stays where it lies until the reader is given the next block (else
  // they are copied to out).
  void writeHeldTo(const HeldOut &held);

  // Each gate's verdict over the whole read (scope_judge.h), once
  // finished; none where runs are each judged on their own (runs.h).
  const std::vector<GateVerdict> &verdicts() const { return judge_.verdicts(); }
  // A --fail-below threshold crossed, or room lost faster than
  // --fail-trend's rate by the trend's interval.
  bool crossedThreshold() const {
    return anyVerdict(verdicts(), Verdict::fail);
  }
  // A gate that cannot tell: a rate in time where not every report has a
  // time, too few points, or an interval that reaches past the rate.
  bool trendUnjudged() const {
    return anyVerdict(verdicts(), Verdict::cannotTell);
  }

 private:
  std::unique_ptr<RowSink> rows_;
  std::unique_ptr<ChangesSink> changes_;
  NotWholeSink notWhole_;
  JudgeSink judge_;
  std::unique_ptr<SummarySink> summary_;
  std::unique_ptr<ChartSink> chart_;
  MapSink map_;
  PageSink page_;
};

#endif  // TARQUELLON_READER_PRESENTER_H_
