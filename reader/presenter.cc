// presenter.cc: each report through its writer, the changes, the chart, the
// picture and the threshold.
#include "reader/presenter.h"

#include <cstdio>

#include "reader/log/found_time.h"
#include "reader/rows/changes.h"
#include "reader/text/figure_text.h"
#include "reader/text/text_escape.h"

namespace {

constexpr size_t kMapRows = 400;
constexpr size_t kTimelinePoints = 1000;
// The reports not whole that the last line names; the rest are counted.
constexpr uint64_t kNamedNotWhole = 5;

std::unique_ptr<RowWriter> rowWriter(const ReadOptions &options) {
  if (options.byRun()) return nullptr;  // the runs' rows take their place
  const RowOptions rows{options.fits != 0, options.showFiles, options.files};
  switch (options.format) {
    case OutputFormat::table:
      return options.chart || options.pictureOnStandardOutput()
                 ? nullptr
                 : tableWriter(rows);
    case OutputFormat::csv:
      return csvWriter(rows);
    case OutputFormat::json:
      return jsonWriter(rows);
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

}  // namespace

Presenter::Presenter(const ReadOptions &options, Writer out, Writer err)
    : options_(options),
      out_(std::move(out)),
      err_(std::move(err)),
      rows_(rowWriter(options)),
      before_(options.chart),
      chart_(chartBuckets(options.columns)),
      timeChart_(timeChartBuckets(options.columns)),
      map_(mapBuckets(kMapRows)),
      timeline_(timelineBuckets(kTimelinePoints)),
      times_([this](const std::string &text) { err_(text); }),
      judge_(options.writer.empty() ? gatesOf(options) : trendOnly(options),
             ""),
      series_(gatesOf(options), options.writer) {
  if (rows_ != nullptr) {
    std::string header;
    rows_->header(&header);
    if (!header.empty()) out_(header);
  }
}

void Presenter::beginFile(int64_t latest, bool modified) {
  if (options_.byRun()) times_.beginRun();
  times_.beginFile(latest, modified);
}

// The figures, the label's time and the row of each report of a block,
// worked out on the thread that read it.
class PresenterPrepared : public PreparedReports {
 public:
  struct Item {
    ReportFigures figures;
    LabelTime found;
    // Its row, and its changes since the report before where that one is
    // in the block.
    WrittenAhead written;
  };

  explicit PresenterPrepared(const ReadOptions &options)
      : fits_(options.fits),
        changes_(options.changes),
        rows_(rowWriter(options)),
        before_(options.chart) {}

  void clear() override {
    items_.clear();
    text_.clear();
    before_.forget();
  }
  void add(const LogReport &report) override {
    Item item;
    item.written.text = &text_;
    item.figures = figuresOf(report, fits_);
    item.found = foundTime(report);
    // A time without a year takes the year of the reports before it.
    if (rows_ != nullptr && item.found.kind != LabelTime::Kind::yearless) {
      if (item.found.kind == LabelTime::Kind::dated) {
        item.figures.time = item.found.dated;
      }
      item.written.rowAt = text_.size();
      rows_->row(report, item.figures, &text_);
      item.written.rowSize = text_.size() - item.written.rowAt;
      item.written.row = true;
    }
    if (changes_) {
      item.written.changesAt = text_.size();
      item.written.changes = before_.write(report, item.figures.largestSize,
                                           ChangeText{&text_, nullptr});
      item.written.changesSize = text_.size() - item.written.changesAt;
      before_.keep(report, item.figures.largestSize);
    }
    items_.push_back(item);
  }

  const Item &item(size_t index) const { return items_[index]; }

 private:
  uint64_t fits_;
  bool changes_;
  std::unique_ptr<RowWriter> rows_;
  std::vector<Item> items_;
  std::string text_;      // the rows and changes written, one after another
  ReportChanges before_;  // the block's report before the next
};

std::unique_ptr<PreparedReports> Presenter::preparedReports() const {
  return std::make_unique<PresenterPrepared>(options_);
}

void Presenter::report(const LogReport &report, const PreparedReports &prepared,
                       size_t index) {
  const auto &kept = static_cast<const PresenterPrepared &>(prepared);
  const PresenterPrepared::Item &item = kept.item(index);
  present(report, item.figures, &item.found, item.written);
}

void Presenter::report(const LogReport &report) {
  ReportFigures figures = figuresOf(report, options_.fits);
  if (shownAhead_ && report.number == shownNumber_) {
    // Weighed already, as it stands: shown, then amended by each alert.
    shownAhead_ = false;
    beforeShown_.reset();
    return;
  }
  present(report, figures, nullptr, WrittenAhead{});
}

void Presenter::shown(const LogReport &report) {
  ReportFigures figures = figuresOf(report, options_.fits);
  figures.time = times_.timeOf(report);
  shownAhead_ = true;
  shownNumber_ = report.number;
  shownTime_ = figures.time;
  writeRow(report, figures, WrittenAhead{});
  beforeShown_ = std::make_unique<Weighed>(weighed());
  weigh(report, figures, Weighing::ahead);
}

void Presenter::amended(const LogReport &report) {
  if (!shownAhead_ || report.number != shownNumber_) return;
  ReportFigures figures = figuresOf(report, options_.fits);
  figures.time = shownTime_;
  if (rows_ != nullptr) {
    row_.clear();
    rows_->amendedRow(report, figures, &row_);
    out_(row_);
  }
  // Weighed again in its own place, as the file would weigh it.
  restore(*beforeShown_);
  weigh(report, figures, Weighing::amended);
}

Presenter::Weighed Presenter::weighed() const {
  return Weighed{reports_, notWhole_,  notWholePlaces_, summary_,   before_,
                 chart_,   timeChart_, untimed_,        firstTime_, lastTime_,
                 map_,     timeline_,  judge_,          series_};
}

void Presenter::restore(const Weighed &weighed) {
  reports_ = weighed.reports;
  notWhole_ = weighed.notWhole;
  notWholePlaces_ = weighed.notWholePlaces;
  summary_ = weighed.summary;
  before_ = weighed.before;
  chart_ = weighed.chart;
  timeChart_ = weighed.timeChart;
  untimed_ = weighed.untimed;
  firstTime_ = weighed.firstTime;
  lastTime_ = weighed.lastTime;
  map_ = weighed.map;
  timeline_ = weighed.timeline;
  judge_ = weighed.judge;
  series_ = weighed.series;
}

void Presenter::present(const LogReport &report, ReportFigures figures,
                        const LabelTime *found, const WrittenAhead &written) {
  figures.time =
      found != nullptr ? times_.timeOf(report, *found) : times_.timeOf(report);
  writeRow(report, figures, written);
  weigh(report, figures, Weighing::once);
}

void Presenter::writeRow(const LogReport &report, const ReportFigures &figures,
                         const WrittenAhead &written) {
  if (rows_ != nullptr) {
    if (written.row && held_) {
      held_(written.text->data() + written.rowAt, written.rowSize);
    } else if (written.row) {
      row_.assign(*written.text, written.rowAt, written.rowSize);
      out_(row_);
    } else {
      row_.clear();
      rows_->row(report, figures, &row_);
      out_(row_);
    }
  }
  if (options_.changes && written.changes) {
    if (written.changesSize > 0 && held_) {
      held_(written.text->data() + written.changesAt, written.changesSize);
    } else if (written.changesSize > 0) {
      row_.assign(*written.text, written.changesAt, written.changesSize);
      out_(row_);
    }
  } else if (options_.changes) {
    changesSince(report, figures.largestSize);
  }
}

void Presenter::weigh(const LogReport &report, const ReportFigures &figures,
                      Weighing weighing) {
  ++weighings_;
  ++reports_;
  if (report.status != ReportStatus::whole) {
    const std::string place = linePlace(report.file, report.line);
    // A damaged report's lines were named as they came; a report cut off
    // or stopped short has no line to name but its own.
    if (report.status != ReportStatus::damaged) {
      std::string text = "tarquellon-read: " + reportPlace(report) + " ";
      appendForTerminal(
          &text, std::string(statusText(report.status)) + ": " + report.reason,
          std::string::npos);
      err_(text + "\n");
    }
    if (notWhole_++ < kNamedNotWhole) {
      if (!notWholePlaces_.empty()) notWholePlaces_ += ", ";
      appendForTerminal(&notWholePlaces_,
                        place + " " + statusText(report.status),
                        std::string::npos);
    }
  }
  if (series_.beginsWriters(report)) series_.namedByLog(judge_);
  const GateVerdict *below = judge_.report(report, figures);
  if (series_.bySeries()) below = series_.report(report, figures);
  // A report amended is weighed again; a line told of it already is not
  // told again.
  if (below != nullptr &&
      (weighing != Weighing::amended || below->reason != toldBelow_)) {
    toldBelow_ = below->reason;
    err_("tarquellon-read: " + below->reason + "\n");
  }
  summary_.add(report, figures);
  if (figures.time) {
    if (reports_ == 1) firstTime_ = *figures.time;
    lastTime_ = *figures.time;
  } else {
    untimed_ = true;
  }
  if (options_.chart) {
    const ChartPoint point{figures.largestSize, figures.total};
    chart_.add(report.number, point);
    if (figures.time) timeChart_.add(*figures.time, point);
  }
  const bool page = !options_.htmlPath.empty();
  // The page's and the picture's buckets place a timed report by its time.
  std::optional<double> at;
  if (figures.time) at = figures.time->instantSeconds();
  if (page) {
    TimelinePoint point{report.number, std::nullopt, figures.largestSize,
                        figures.mappable, figures.total};
    point.time = at;
    timeline_.add(report.number, point, at);
  }
  // A row that its bucket would not keep (its largest block is no
  // smaller than the one kept) is counted, not made.
  const bool mapped = !options_.svgPath.empty() || page;
  const MapRow *kept = mapped ? map_.nextMergesInto(at) : nullptr;
  if (kept != nullptr && !(figures.largestSize < kept->largest)) {
    map_.count();
  } else if (mapped) {
    MapRow row = mapRow(report, figures.time);
    if (page && reports_ > 1) {
      row.hasBefore = true;
      row.before = mapSpans(before_.regions());
    }
    map_.add(report.number, std::move(row), at);
  }
  if (options_.changes || page) before_.keep(report, figures.largestSize);
  if (observer_) observer_(report, figures, weighing);
}

void Presenter::problem(const std::string &where, const std::string &what) {
  std::string text;
  appendForTerminal(&text, where + ": " + what, std::string::npos);
  err_(text + "\n");
}

void Presenter::changesSince(const LogReport &report, uint64_t after) {
  row_.clear();
  const ChangeText out{&row_, [this](std::string *text) {
                         out_(*text);
                         text->clear();
                       }};
  before_.write(report, after, out);
  if (!row_.empty()) out_(row_);
}

void Presenter::finish() {
  trend_ = judge_.trend();
  forecast_ = forecastOf(trend_, forecastSize());
  if (!options_.pictureOnStandardOutput() && !options_.byRun()) {
    writeClosing();
  }
  verdicts_ = series_.bySeries() ? series_.finish() : judge_.finish();
  // A report below was told as it was read; no report read is told as
  // such.
  for (const GateVerdict &verdict : verdicts_) {
    if (verdict.verdict != Verdict::pass && verdict.gate != GateKind::below &&
        reports_ > 0) {
      err_("tarquellon-read: " + verdict.reason + "\n");
    }
  }
  if (notWhole_ > 0) {
    std::string text = "tarquellon-read: " + std::to_string(notWhole_) +
                       (notWhole_ == 1 ? " report" : " reports") +
                       " not whole: " + notWholePlaces_;
    if (notWhole_ > kNamedNotWhole) {
      text += ", and " + std::to_string(notWhole_ - kNamedNotWhole) + " more";
    }
    err_(text + "\n");
  }
}

void Presenter::writeClosing() {
  switch (options_.format) {
    case OutputFormat::table:
      if (options_.chart) {
        out_(reports_ > 0 && !untimed_ ? renderTimeChart(timeChart_)
                                       : renderChart(chart_));
      }
      out_(summary_.text());
      if (reports_ > 0) {
        out_(trendLine(trend_, forecast_, notWhole_ > 0) + "\n");
      }
      break;
    case OutputFormat::json: {
      if (reports_ == 0) break;
      std::string object;
      appendTrendJson(&object, reports_, trend_, forecast_);
      out_(object);
      break;
    }
    case OutputFormat::csv:
      break;
  }
}

uint64_t Presenter::forecastSize() const {
  return gatesOf(options_).forecastSize;
}

std::string Presenter::summaryCsv() const {
  return trendCsv(reports_, trend_, forecast_);
}

std::string Presenter::svg(const std::string &title) const {
  return renderMap(map_, title);
}

std::string Presenter::page(const std::string &title) const {
  PageFigures figures;
  figures.reports = reports_;
  figures.summary = summary_.text();
  if (reports_ > 0) figures.trend = trendLine(trend_, forecast_, notWhole_ > 0);
  figures.threshold = forecastSize();
  figures.timeAxis = reports_ > 0 && !untimed_;
  if (figures.timeAxis && lastTime_.zone == LogTime::Zone::offset) {
    figures.zoneMinutes = lastTime_.offsetMinutes;
    const int32_t minutes =
        figures.zoneMinutes < 0 ? -figures.zoneMinutes : figures.zoneMinutes;
    char name[16];
    std::snprintf(
        name, sizeof name, "%c%02d:%02d", figures.zoneMinutes < 0 ? '-' : '+',
        static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    figures.zone = name;
  } else if (figures.timeAxis && lastTime_.zone == LogTime::Zone::utc) {
    figures.zone = "UTC";
  }
  // The forecast is drawn where it is expressed in the axis' own terms.
  if (forecast_.kind == Forecast::Kind::later &&
      figures.timeAxis == forecast_.at.has_value() &&
      (!figures.timeAxis || trend_.lastTime)) {
    figures.forecast = true;
    figures.fromX = figures.timeAxis ? trend_.lastTime->instantSeconds()
                                     : static_cast<double>(trend_.lastReport);
    figures.fromRoom = static_cast<double>(trend_.lastRoom);
    figures.toX = figures.timeAxis ? forecast_.at->instantSeconds()
                                   : static_cast<double>(forecast_.atReport);
    figures.toRoom = static_cast<double>(forecast_.below);
  }
  return renderPage(title, figures, timeline_, map_);
}
