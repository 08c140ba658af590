// runs.h: each file read as a run of its own: its figures, its trend and
// its verdict under the gates, none of them across files.
#ifndef TARQUELLON_READER_RUNS_RUNS_H_
#define TARQUELLON_READER_RUNS_RUNS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/figures/report_figures.h"
#include "reader/figures/series_ends.h"
#include "reader/figures/trend.h"
#include "reader/judge/scope_judge.h"
#include "reader/judge/verdict.h"
#include "reader/log/report.h"
#include "reader/options/read_options.h"
#include "reader/rows/trend_text.h"

// A point of a run's curve: the lowest room left to map of a stretch of
// its reports, at the first of them, in seconds from the run's first
// report and in reports from it.
struct CurvePoint {
  double seconds = 0;
  uint64_t index = 0;
  uint64_t room = 0;
};

// The room left to map over a run, as at most 2 * kCurvePoints points
// (each the lowest of `span` reports), kept only where asked for.
constexpr size_t kCurvePoints = 256;
struct RunCurve {
  std::vector<CurvePoint> points;
  bool timed = true;  // every report had a time
  uint64_t span = 1;
  CurvePoint pending;  // the stretch being gathered
  uint64_t pendingReports = 0;
  double firstSeconds = 0;

  void add(uint64_t index, const std::optional<LogTime> &time, uint64_t room);
  // The points, the stretch being gathered last.
  std::vector<CurvePoint> all() const;
};

struct RunFigures {
  std::string file;  // "-" for standard input
  // Where --writer splits the reports into writers' series, the writer
  // whose series it is: its name, "" for the reports that name none; or
  // the writers past the most judged apart, as one series.
  std::string writer;
  bool otherWriters = false;
  bool read = true;  // opened and read to its end, with a report
  uint64_t reports = 0;
  uint64_t whole = 0;
  // Over every report: the lowest room left to map and where it is (the
  // report numbered within its file).
  uint64_t lowestRoom = 0;
  uint64_t lowestReport = 0;
  uint64_t lowestLine = 0;
  // The first and last report's room left to map; the last's largest free
  // block, total listed and time, if any. First and last by time where
  // every report of the run has one, as read where any has none
  // (series_ends.h).
  uint64_t firstRoom = 0;
  uint64_t lastRoom = 0;
  uint64_t lastLine = 0;
  uint64_t lastLargest = 0;
  uint64_t lastTotal = 0;
  std::optional<LogTime> lastTime;
  // What a report at an end brings to the figures above.
  struct End {
    uint64_t room = 0;
    uint64_t line = 0;
    uint64_t largest = 0;
    uint64_t total = 0;
    std::optional<LogTime> time;
  };
  SeriesEnds<End> ends;
  Trend trend;  // over the run's whole reports alone
  Forecast forecast;
  // Each gate asked for, as the judge found it (scope_judge.h): below,
  // then trend; none where the run holds no report.
  std::vector<GateVerdict> gates;
  RunCurve curve;  // where kept (RunTracker::keepCurves)

  bool failed() const;    // a gate crossed
  bool unjudged() const;  // a gate that cannot tell
  bool allWhole() const { return read && whole == reports; }
  // "pass", "fail", "unjudged", "not whole", "not read".
  std::string verdict() const;
};

// A report into the run's figures, and into its curve where kept.
void addToRun(RunFigures *run, const LogReport &report,
              const ReportFigures &figures, bool keepCurve);
// The run's trend, forecast and verdicts, as the judge of its reports
// finds them so far.
void closeRun(RunFigures *run, const ScopeJudge &judge, uint64_t forecastSize);

// Gathers one run for each file, as the reports come: only the run being
// read keeps its points, each one read keeps its figures alone.
class RunTracker {
 public:
  // gates: failBelow, failTrend and the forecast's size as the options
  // give them, or as given.
  explicit RunTracker(const ReadOptions &options);
  explicit RunTracker(const Gates &gates);
  RunTracker(const RunTracker &) = delete;
  RunTracker &operator=(const RunTracker &) = delete;

  // Each run's curve kept too, for the pictures of a comparison.
  void keepCurves() { keepCurves_ = true; }
  void beginFile(const std::string &file);
  void report(const LogReport &report, const ReportFigures &figures);
  // A report shown ahead from a pipe, which a late alert may still amend:
  // as report(), what came before it kept.
  void reportAhead(const LogReport &report, const ReportFigures &figures);
  // The report given ahead, amended: weighed again in its place.
  void amendLast(const LogReport &report, const ReportFigures &figures);
  // read: the file was opened and read to its end.
  void endFile(bool read);

  const std::vector<RunFigures> &runs() const { return runs_; }
  // The runs so far, the one being read judged as if it ended here, for
  // what is written live, as the reports come.
  std::vector<RunFigures> runsSoFar() const;
  bool anyFailed() const;
  bool anyUnjudged() const;

 private:
  // The run's trend, forecast and verdicts, from the reports read so far.
  void close(RunFigures *run) const;

  Gates gates_;
  std::vector<RunFigures> runs_;
  std::optional<ScopeJudge> judge_;  // the current run's, while it is read
  bool keepCurves_ = false;
  // Before the report given ahead: the runs and the current run's judge.
  struct Kept {
    std::vector<RunFigures> runs;
    std::optional<ScopeJudge> judge;
  };
  std::optional<Kept> beforeAhead_;
};

// The runs as the format asks: a table with a header, CSV with a header
// row, or one JSON object a run with "run": true.
std::string runsText(const std::vector<RunFigures> &runs, OutputFormat format);

#endif  // TARQUELLON_READER_RUNS_RUNS_H_
