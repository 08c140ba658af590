// presenter.cc: the sinks each output form takes, chosen by the options.
#include "reader/presenter.h"

#include <utility>

#include "reader/judge/scope_judge.h"
#include "reader/rows/row_writers.h"
#include "reader/rows/trend_text.h"

namespace {

// The rows' writer, where there are rows: none where the runs' rows take
// their place, nor where the chart or the picture takes the table's.
RowSink::MakeWriter rowWriter(const ReadOptions &options) {
  if (options.byRun()) return nullptr;
  const RowOptions rows{options.fits != 0, options.showFiles, options.files};
  switch (options.format) {
    case OutputFormat::table:
      if (options.chart || options.pictureOnStandardOutput()) return nullptr;
      return [rows] { return tableWriter(rows); };
    case OutputFormat::csv:
      return [rows] { return csvWriter(rows); };
    case OutputFormat::json:
      return [rows] { return jsonWriter(rows); };
  }
  return nullptr;
}

// The gates of the options, none asked for: for the trend alone.
Gates trendOnly(const ReadOptions &options) {
  Gates gates = gatesOf(options);
  gates.failBelow = 0;
  gates.failTrend.reset();
  return gates;
}

// The gates of the whole read: none of its own where the runs are each
// judged, or where --writer gives each writer's series its own.
Gates wholeGates(const ReadOptions &options) {
  return options.byRun() || !options.writer.empty() ? trendOnly(options)
                                                    : gatesOf(options);
}

Gates seriesGates(const ReadOptions &options) {
  return options.byRun() ? trendOnly(options) : gatesOf(options);
}

}  // namespace

Presenter::Presenter(const ReadOptions &options, TextOut out, TextOut err)
    : ReportTee(options.fits, options.byRun(), err),
      notWhole_(err),
      judge_(wholeGates(options), seriesGates(options), options.writer, err),
      page_(gatesOf(options).forecastSize) {
  if (RowSink::MakeWriter make = rowWriter(options)) {
    rows_ = std::make_unique<RowSink>(std::move(make), out);
    add(rows_.get());
  }
  if (options.changes) {
    changes_ = std::make_unique<ChangesSink>(options.chart, out);
    add(changes_.get());
  }
  add(&notWhole_);
  add(&judge_);
  trendOf(&judge_, gatesOf(options).forecastSize);
  // The closing lines, but where the picture takes the table's place or
  // the runs' rows take the reports'.
  if (!options.pictureOnStandardOutput() && !options.byRun()) {
    switch (options.format) {
      case OutputFormat::table:
        summary_ = std::make_unique<SummarySink>(SummarySink::Form::table, out);
        break;
      case OutputFormat::json:
        summary_ = std::make_unique<SummarySink>(SummarySink::Form::json, out);
        break;
      case OutputFormat::csv:
        break;
    }
    if (summary_ != nullptr) add(summary_.get());
    if (options.format == OutputFormat::table && options.chart) {
      chart_ = std::make_unique<ChartSink>(options.columns, out);
      add(chart_.get());
    }
  }
  // With a baseline, the picture and the page draw the runs against it,
  // in place of the reports'.
  if (options.baselines.empty()) {
    if (!options.svgPath.empty()) add(&map_);
    if (!options.htmlPath.empty()) add(&page_);
  }
}

std::string Presenter::summaryCsv() const {
  return trendCsv(end().reports, end().trend, end().forecast);
}

void Presenter::writeHeldTo(const HeldOut &held) {
  if (rows_ != nullptr) rows_->writeHeldTo(held);
  if (changes_ != nullptr) changes_->writeHeldTo(held);
}
