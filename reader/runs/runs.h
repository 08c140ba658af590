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
#include "reader/judge/scope_judge.h"
#include "reader/judge/verdict.h"
#include "reader/log/report.h"
#include "reader/options/read_options.h"
#include "reader/rows/trend_text.h"

struct RunFigures {
  std::string file;  // "-" for standard input
  bool read = true;  // opened and read to its end, with a report
  uint64_t reports = 0;
  uint64_t whole = 0;
  // Over every report: the lowest room left to map and where it is (the
  // report numbered within its file).
  uint64_t lowestRoom = 0;
  uint64_t lowestReport = 0;
  uint64_t lowestLine = 0;
  uint64_t firstRoom = 0;
  uint64_t lastRoom = 0;
  uint64_t lastLine = 0;
  Trend trend;  // over the run's whole reports alone
  Forecast forecast;
  // Each gate asked for, as the judge found it (scope_judge.h): below,
  // then trend; none where the run holds no report.
  std::vector<GateVerdict> gates;

  bool failed() const;    // a gate crossed
  bool unjudged() const;  // a gate that cannot tell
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
  RunTracker(const RunTracker &) = delete;
  RunTracker &operator=(const RunTracker &) = delete;

  void beginFile(const std::string &file);
  void report(const LogReport &report, const ReportFigures &figures);
  // read: the file was opened and read to its end.
  void endFile(bool read);

  const std::vector<RunFigures> &runs() const { return runs_; }
  bool anyFailed() const;
  bool anyUnjudged() const;

 private:
  Gates gates_;
  std::vector<RunFigures> runs_;
  std::optional<ScopeJudge> judge_;  // the current run's
};

// The options for the presenter of every report where the runs are each
// judged on their own: no gate of its own, the forecast's size kept.
ReadOptions optionsBesideRuns(const ReadOptions &options);

// The runs as the format asks: a table with a header, CSV with a header
// row, or one JSON object a run with "run": true.
std::string runsText(const std::vector<RunFigures> &runs, OutputFormat format);

#endif  // TARQUELLON_READER_RUNS_RUNS_H_
