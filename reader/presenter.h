// presenter.h: what tarquellon-read prints of the reports it reads.
#ifndef TARQUELLON_READER_PRESENTER_H_
#define TARQUELLON_READER_PRESENTER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reader/figures/report_times.h"
#include "reader/figures/trend.h"
#include "reader/judge/scope_judge.h"
#include "reader/judge/series_judge.h"
#include "reader/judge/verdict.h"
#include "reader/log/log_reader.h"
#include "reader/log_input.h"
#include "reader/options/read_options.h"
#include "reader/pictures/chart.h"
#include "reader/pictures/html_page.h"
#include "reader/pictures/svg_map.h"
#include "reader/rows/changes.h"
#include "reader/rows/row_writers.h"
#include "reader/rows/summary.h"
#include "reader/rows/trend_text.h"

// What was written of a report ahead, on the thread that read it: its row
// and its changes, each where it lies in text.
struct WrittenAhead {
  const std::string *text = nullptr;
  size_t rowAt = 0;
  size_t rowSize = 0;
  bool row = false;
  size_t changesAt = 0;
  size_t changesSize = 0;
  bool changes = false;
};

// Receives the reports as a LogReader finds them and prints each at once,
// in the format asked for, with its figures (report_figures.h). The
// threshold is the room left to map: the largest block, or what a nearer
// limit leaves where that is less, and so is the trend, over the whole
// reports. Memory stays flat: the chart and the picture keep a fixed number
// of buckets, the trend its last kTrendReports reports and a slot for each
// second of the hour before the latest time.
class Presenter : public LogSink, public FileSink {
 public:
  using Writer = std::function<void(const std::string &)>;

  Presenter(const ReadOptions &options, Writer out, Writer err);

  // The file whose reports come next, and a time none of its lines is
  // later than (report_times.h).
  void beginFile(int64_t latest, bool modified) override;
  void report(const LogReport &report) override;
  // A report shown ahead from a pipe that fell quiet: its row (and
  // changes), and it is weighed (the gates, the summary, the pictures, the
  // observer) as it stands; report() then gives it again, weighed already.
  void shown(const LogReport &report) override;
  // After a late alert: the row amended (RowWriter::amendedRow), and the
  // report weighed again in its own place, as the file would weigh it.
  void amended(const LogReport &report) override;
  void problem(const std::string &where, const std::string &what) override;
  // Each report's figures, the time its label tells and its row, worked
  // out ahead on the thread that read it; the time of a label without a
  // year, and what follows from the reports before, are left to report().
  std::unique_ptr<PreparedReports> preparedReports() const override;
  void report(const LogReport &report, const PreparedReports &prepared,
              size_t index) override;
  // The table's closing lines, after the chart where one was asked for,
  // with the trend's, none where the picture takes the table's place; JSON's
  // last object, of the trend; then the trend's gate, on standard error,
  // and last there the reports not whole, by their places.
  void finish();
  // The trend as CSV, once finished.
  std::string summaryCsv() const;
  // The picture, with title (the logs read) at its top.
  std::string svg(const std::string &title) const;
  // The page to explore the run, with title (the logs read) at its top.
  std::string page(const std::string &title) const;

  // Given each report with its figures once its time is known, after
  // the presenter has weighed it: once; or ahead, shown from a pipe that
  // fell quiet, and then again for each late alert, each time in place of
  // the one before (Weighing).
  enum class Weighing { once, ahead, amended };
  using Observer =
      std::function<void(const LogReport &, const ReportFigures &, Weighing)>;
  void observe(Observer observer) { observer_ = std::move(observer); }

  uint64_t reports() const { return reports_; }
  // How often a report was weighed: each report, and again for each late
  // alert that amended one.
  uint64_t weighings() const { return weighings_; }
  bool anyNotWhole() const { return notWhole_ > 0; }
  // Each gate's verdict over the whole read (scope_judge.h), once
  // finished.
  const std::vector<GateVerdict> &verdicts() const { return verdicts_; }
  // A --fail-below threshold crossed, or room lost faster than
  // --fail-trend's rate by the trend's interval.
  bool crossedThreshold() const { return anyVerdict(verdicts_, Verdict::fail); }
  // A gate that cannot tell: a rate in time where not every report has a
  // time, too few points, or an interval that reaches past the rate.
  bool trendUnjudged() const {
    return anyVerdict(verdicts_, Verdict::cannotTell);
  }

 private:
  // A report, with its figures (their time yet to be worked out), its label's
  // time where found already, and what was written of it already.
  void present(const LogReport &report, ReportFigures figures,
               const LabelTime *found, const WrittenAhead &written);
  // The report's row and its changes; then all else it is weighed in.
  void writeRow(const LogReport &report, const ReportFigures &figures,
                const WrittenAhead &written);
  void weigh(const LogReport &report, const ReportFigures &figures,
             Weighing weighing);
  // Written through a buffer that spills into the output, so that memory
  // stays that of the buffer however many regions change.
  void changesSince(const LogReport &report, uint64_t largest);
  void writeClosing();
  uint64_t forecastSize() const;

  ReadOptions options_;
  Writer out_;
  Writer err_;
  std::unique_ptr<RowWriter> rows_;  // null: no rows (the chart)
  uint64_t reports_ = 0;
  uint64_t notWhole_ = 0;
  std::string notWholePlaces_;  // the first kNamedNotWhole, ", " between
  Summary summary_;
  std::string row_;  // a row's or its changes' text, kept to spare an
                     // allocation each
  // The report before, for the changes and the page's picture.
  ReportChanges before_;
  ChartBuckets chart_;
  // The chart over time, where every report has one.
  TimeChartBuckets timeChart_;
  bool untimed_ = false;  // a report without a time was read
  LogTime firstTime_;
  LogTime lastTime_;
  MapBuckets map_;  // for the picture and the page
  TimelineBuckets timeline_;
  ReportTimes times_;
  // The whole read's trend's points, and its gates but where --writer
  // gives each writer's series its own.
  ScopeJudge judge_;
  SeriesJudge series_;
  std::vector<GateVerdict> verdicts_;
  Trend trend_;
  Forecast forecast_;
  Observer observer_;
  // The report shown ahead, weighed as it stood, and its time; and what
  // had been weighed before it, to weigh it again in its place once a late
  // alert amends it.
  struct Weighed {
    uint64_t reports;
    uint64_t notWhole;
    std::string notWholePlaces;
    Summary summary;
    ReportChanges before;
    ChartBuckets chart;
    TimeChartBuckets timeChart;
    bool untimed;
    LogTime firstTime;
    LogTime lastTime;
    MapBuckets map;
    TimelineBuckets timeline;
    ScopeJudge judge;
    SeriesJudge series;
  };
  Weighed weighed() const;
  void restore(const Weighed &weighed);
  uint64_t weighings_ = 0;
  std::string toldBelow_;  // the --fail-below line told last
  bool shownAhead_ = false;
  uint64_t shownNumber_ = 0;
  std::optional<LogTime> shownTime_;
  std::unique_ptr<Weighed> beforeShown_;
};

#endif  // TARQUELLON_READER_PRESENTER_H_
