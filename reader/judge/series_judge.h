// series_judge.h: the gates over the whole read, or over each writer's
// series where --writer names the writers: each series judged on its own,
// as a run is.
#ifndef TARQUELLON_READER_JUDGE_SERIES_JUDGE_H_
#define TARQUELLON_READER_JUDGE_SERIES_JUDGE_H_

#include <cstddef>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "reader/judge/scope_judge.h"

// The most writers judged apart; the reports of any more are one series,
// "other writers".
constexpr size_t kMostWriters = 64;
// The part of a label the pattern is sought in.
constexpr size_t kWriterLabelBytes = 256;

// The writer a label names by the pattern's first group, sought in its
// first kWriterLabelBytes (a long label cannot take the search deep);
// "" where it names none.
std::string writerOf(const std::string &label, const std::regex &pattern);

// The series are the writers --writer's pattern names; without it, the
// writers the log names of its lines (a journal's _PID, a container's
// stream: LogReport::writer), once a report names one.
class SeriesJudge {
 public:
  // writer: the pattern, or "" for the writers the log names, else one
  // series, the whole read.
  SeriesJudge(const Gates &gates, const std::string &writer);

  // Whether a report splits the read into the writers the log names (no
  // pattern given, the first report of a writer the log names): the
  // caller then gives what it judged of the whole read so far (reports of
  // no writer named) to namedByLog before it gives the report.
  bool beginsWriters(const LogReport &report) const {
    return !bySeries_ && !report.writer.empty();
  }
  void namedByLog(const ScopeJudge &sofar);

  // As ScopeJudge's, into the report's series.
  const GateVerdict *report(const LogReport &report,
                            const ReportFigures &figures);
  // Each series' verdicts, the series in the order they were first read.
  std::vector<GateVerdict> finish() const;
  bool bySeries() const { return bySeries_; }
  size_t series() const { return order_.size(); }

 private:
  Gates gates_;
  bool bySeries_;
  bool byPattern_;
  std::regex pattern_;
  std::map<std::string, ScopeJudge> judges_;
  std::vector<std::string> order_;
};

#endif  // TARQUELLON_READER_JUDGE_SERIES_JUDGE_H_
