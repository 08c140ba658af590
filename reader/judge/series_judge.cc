// series_judge.cc: each report into its writer's series.
#include "reader/judge/series_judge.h"

#include <utility>

#include "reader/text/text_escape.h"

namespace {

const char *const kOtherWriters = "\x01other";

}  // namespace

std::string writerOf(const std::string &label, const std::regex &pattern) {
  // A named copy, since the match points into it. The cut can shorten a name: "pid=42" starting 5
  // bytes before the limit gives "4".
  const std::string head = label.substr(0, kWriterLabelBytes);
  std::smatch found;
  if (!std::regex_search(head, found, pattern) || found.size() < 2 ||
      !found[1].matched) {
    return "";
  }
  return found[1].str();
}

SeriesJudge::SeriesJudge(const Gates &gates, const std::string &writer)
    : gates_(gates), bySeries_(!writer.empty()), byPattern_(!writer.empty()) {
  if (byPattern_) pattern_ = std::regex(writer);
}

void SeriesJudge::namedByLog(const ScopeJudge &sofar) {
  bySeries_ = true;
  // An empty series would add a cannot-tell verdict of its own.
  if (sofar.reports() == 0) return;
  // Under "", the key report() gives a report of no writer, so later ones join this series.
  judges_.emplace("", ScopeJudge(sofar, "no writer"));
  order_.push_back("");
}

const GateVerdict *SeriesJudge::report(const LogReport &report,
                                       const ReportFigures &figures) {
  std::string writer = byPattern_  ? writerOf(report.label, pattern_)
                       : bySeries_ ? report.writer
                                   : "";
  auto found = judges_.find(writer);
  // Writers already met keep their series; with 64 held, a 65th shares one more, so the map stops
  // at 65.
  if (found == judges_.end() && judges_.size() >= kMostWriters) {
    writer = kOtherWriters;
    found = judges_.find(writer);
  }
  if (found == judges_.end()) {
    std::string scope;
    if (bySeries_) {
      scope = writer == kOtherWriters ? "other writers"
              : writer.empty()        ? "no writer"
                                      : "";
      if (scope.empty()) {
        // The name comes from the log, and ScopeJudge wants its scope already escaped.
        appendForTerminal(&scope, "writer " + writer, std::string::npos);
      }
    }
    found = judges_.emplace(writer, ScopeJudge(gates_, scope)).first;
    // The map sorts by name; this keeps the order of first reading.
    order_.push_back(writer);
  }
  return found->second.report(report, figures);
}

std::vector<GateVerdict> SeriesJudge::finish() const {
  std::vector<GateVerdict> verdicts;
  // With nothing read, the gates must still answer: worstOf takes an empty list for a pass.
  if (order_.empty()) return ScopeJudge(gates_, "").finish();
  for (const std::string &writer : order_) {
    for (GateVerdict &verdict : judges_.at(writer).finish()) {
      verdicts.push_back(std::move(verdict));
    }
  }
  return verdicts;
}
