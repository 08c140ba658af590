// runs.h: each file read as a run of its own: its figures, its trend and
// its verdict under the gates, none of them across files.
#ifndef TARQUELLON_READER_RUNS_RUNS_H_
#define TARQUELLON_READER_RUNS_RUNS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/figures/report_figures.h"
#include "reader/figures/trend.h"
#include "reader/log/report.h"
#include "reader/options/rate_option.h"
#include "reader/options/read_options.h"
#include "reader/rows/trend_text.h"

// A gate a run failed, or could not be judged by: its line as standard
// error shows it, and the report it points at.
struct RunGate {
  enum class Kind { below, trend, unjudged };
  Kind kind = Kind::below;
  std::string message;  // no "tarquellon-read: ", no line end
  uint64_t line = 0;    // of the report's opening line; 0: none
};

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
  bool read = true;  // opened and read to its end, with a report
  uint64_t reports = 0;
  uint64_t whole = 0;
  // Over every report: the lowest room left to map and where it is.
  uint64_t lowestRoom = 0;
  uint64_t lowestReport = 0;
  uint64_t lowestLine = 0;
  uint64_t firstRoom = 0;
  uint64_t lastRoom = 0;
  uint64_t lastLine = 0;
  // The last report's largest free block, total listed and time, if any.
  uint64_t lastLargest = 0;
  uint64_t lastTotal = 0;
  std::optional<LogTime> lastTime;
  Trend trend;  // over the run's whole reports alone
  Forecast forecast;
  std::vector<RunGate> gates;  // failed or not judged, in the order found
  RunCurve curve;              // where kept (RunTracker::keepCurves)

  bool failed() const;    // a gate crossed
  bool unjudged() const;  // a gate that could not be judged
  bool allWhole() const { return read && whole == reports; }
  // "pass", "fail", "unjudged", "not whole", "not read".
  std::string verdict() const;
};

// Gathers one run for each file, as the reports come: only the run being
// read keeps its points, each one read keeps its figures alone.
class RunTracker {
 public:
  // gates: failBelow, failTrend and the forecast's size as the options
  // give them.
  explicit RunTracker(const ReadOptions &options);

  // Each run's curve kept too, for the pictures of a comparison.
  void keepCurves() { keepCurves_ = true; }
  void beginFile(const std::string &file);
  void report(const LogReport &report, const ReportFigures &figures);
  // read: the file was opened and read to its end.
  void endFile(bool read);

  const std::vector<RunFigures> &runs() const { return runs_; }
  // The runs so far, the one being read judged as if it ended here, for
  // what is written live, as the reports come.
  std::vector<RunFigures> runsSoFar() const;
  bool anyFailed() const;
  bool anyUnjudged() const;

 private:
  void judge(RunFigures *run) const;
  // The run's trend, forecast and trend gate, from the points read.
  void close(RunFigures *run) const;

  uint64_t failBelow_;
  std::optional<TrendRate> failTrend_;
  uint64_t forecastSize_;
  std::vector<RunFigures> runs_;
  TrendPoints points_;  // the current run's
  bool open_ = false;   // the last run is being read
  bool keepCurves_ = false;
};

// The options for the presenter of every report where the runs are each
// judged on their own: no gate of its own, the forecast's size kept.
ReadOptions optionsBesideRuns(const ReadOptions &options);

// The runs as the format asks: a table with a header, CSV with a header
// row, or one JSON object a run with "run": true.
std::string runsText(const std::vector<RunFigures> &runs, OutputFormat format);

#endif  // TARQUELLON_READER_RUNS_RUNS_H_
