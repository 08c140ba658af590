// series_tracker.h: every report read as one series, or a series for each
// writer where --writer names the writers or, without it, the log does (a
// journal's _PID, a container's stream: LogReport::writer), split as the
// gates split them (series_judge.h): each series' figures, trend and
// verdicts as a run's, for the metrics.
#ifndef TARQUELLON_READER_RUNS_SERIES_TRACKER_H_
#define TARQUELLON_READER_RUNS_SERIES_TRACKER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "reader/figures/report_figures.h"
#include "reader/judge/scope_judge.h"
#include "reader/log/report.h"
#include "reader/options/read_options.h"
#include "reader/runs/runs.h"

class SeriesTracker {
 public:
  // files: each series' file, the FILEs read named together. Without
  // --writer the one series is there before any report; from the first
  // report of a writer the log names, it is the series of no writer, the
  // reports before (none where there were none).
  SeriesTracker(const ReadOptions &options, std::string files);
  SeriesTracker(const SeriesTracker &) = delete;
  SeriesTracker &operator=(const SeriesTracker &) = delete;

  void report(const LogReport &report, const ReportFigures &figures);
  // A report shown ahead from a pipe, which a late alert may still amend:
  // as report(), what came before it kept.
  void reportAhead(const LogReport &report, const ReportFigures &figures);
  // The report given ahead, amended: weighed again in its place.
  void amendLast(const LogReport &report, const ReportFigures &figures);
  // read: every file was opened and read to its end.
  void end(bool read);

  // Each series, in the order its first report was read, once ended.
  const std::vector<RunFigures> &series() const { return ended_; }
  // The series so far, each judged as if the reading ended here, for
  // what is written live: judged again only where a report came since (a
  // writer that stopped, as one restarted leaves, costs nothing more).
  std::vector<RunFigures> seriesSoFar();

 private:
  struct Series {
    RunFigures figures;
    ScopeJudge judge;
    RunFigures judged;                 // as last judged
    std::optional<uint64_t> judgedAt;  // its count of reports then
  };
  // The series the report is of, made at its first report.
  Series &seriesOf(const LogReport &report);

  Gates gates_;
  std::string files_;
  bool byPattern_;
  bool byLog_ = false;  // a report named a writer the log names
  std::regex pattern_;
  std::map<std::string, size_t> byKey_;  // into series_
  std::vector<Series> series_;
  std::vector<RunFigures> ended_;
  // Before the report given ahead.
  struct Kept {
    std::map<std::string, size_t> byKey;
    std::vector<Series> series;
    bool byLog;
  };
  std::optional<Kept> beforeAhead_;
};

#endif  // TARQUELLON_READER_RUNS_SERIES_TRACKER_H_
