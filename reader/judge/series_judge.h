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

class SeriesJudge {
 public:
  // writer: the pattern, or "" for one series, the whole read.
  SeriesJudge(const Gates &gates, const std::string &writer);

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
  std::regex pattern_;
  std::map<std::string, ScopeJudge> judges_;
  std::vector<std::string> order_;
};

#endif  // TARQUELLON_READER_JUDGE_SERIES_JUDGE_H_
