// closing_sinks.cc: the summary, the trend's line or object, and the chart.
#include "reader/sinks/closing_sinks.h"

#include <string>
#include <utility>

#include "reader/rows/trend_text.h"

// Gathers totals for the table, or points for the chart, as reports come, and writes them through
// out_ only in finish(). Each report that is gathered goes through weighing() first, so an amended
// report replaces what it added when shown ahead instead of counting twice. The JSON form gathers
// nothing of its own and writes from ReadEnd alone.
SummarySink::SummarySink(Form form, TextOut out)
    : form_(form), out_(std::move(out)), summary_(Summary()) {}

void SummarySink::report(const SunkReport &sunk) {
  if (form_ == Form::table) {
    summary_.weighing(sunk.weighing).add(sunk.report, sunk.figures);
  }
}

void SummarySink::finish(const ReadEnd &end) {
  if (form_ == Form::table) {
    out_(summary_->text());
    if (end.reports > 0) {
      out_(trendLine(end.trend, end.forecast, end.anyNotWhole) + "\n");
    }
  } else if (end.reports > 0) {
    std::string object;
    appendTrendJson(&object, end.reports, end.trend, end.forecast);
    out_(object);
  }
}

ChartSink::ChartSink(size_t columns, TextOut out)
    : out_(std::move(out)),
      charted_(Charted{chartBuckets(columns), timeChartBuckets(columns), false,
                       0}) {}

void ChartSink::report(const SunkReport &sunk) {
  Charted &charted = charted_.weighing(sunk.weighing);
  const ReportFigures &figures = sunk.figures;
  ++charted.reports;
  if (!figures.time) charted.untimed = true;
  const ChartPoint point{figures.largestSize, figures.total};
  // Filled for timed reports too: a single report without a time, even the last, sends the whole
  // chart back to report numbers in finish().
  charted.byReport.add(sunk.report.number, point);
  if (figures.time) charted.byTime.add(*figures.time, point);
}

void ChartSink::finish(const ReadEnd &) {
  const Charted &charted = *charted_;
  out_(charted.reports > 0 && !charted.untimed ? renderTimeChart(charted.byTime)
                                               : renderChart(charted.byReport));
}
