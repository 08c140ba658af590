// scope_judge.cc: the first report below --fail-below, and the trend's
// three verdicts.
#include "reader/judge/scope_judge.h"

#include <utility>

#include "reader/rows/trend_text.h"
#include "reader/text/figure_text.h"
#include "reader/text/outside_text.h"
#include "reader/text/text_escape.h"

// Judges the reports of one scope, such as a file or a run, against the gates taken from the
// options. report() is called for each report in order: it counts it, adds whole ones to the
// trend's points and keeps the first that falls below the threshold. finish() then gives a verdict
// for each gate that is set, the threshold's before the trend's, and leaves the state as it was.
// The trend is fitted only when asked for, from the points gathered so far.
Gates gatesOf(const ReadOptions &options) {
  Gates gates;
  gates.failBelow = options.failBelow;
  gates.failTrend = options.failTrend;
  // The first size that is set wins: the forecast's own, then the threshold, then the size to fit;
  // with none of them it is 0.
  gates.forecastSize = options.forecast != 0    ? options.forecast
                       : options.failBelow != 0 ? options.failBelow
                                                : options.fits;
  gates.window = TrendWindow{options.window.seconds, options.window.reports};
  return gates;
}

std::string fileScope(const std::string &file) {
  return terminalText(file == "-" ? "stdin" : file);
}

Verdict trendVerdict(const Trend &trend, const TrendRate &rate) {
  const TheilSenFit &fit = trend.fit;
  if (trend.points < kLeastTrendPoints || !fit.bounded) {
    return Verdict::cannotTell;
  }
  // A loss is a negative slope, while the rate is a positive number of bytes. With a rate of 10, a
  // slope of -15 fails if the interval ends at -2, but not if it ends at +1, as there may then be
  // no loss at all.
  if (-fit.slope > rate.bytes && fit.high < 0) return Verdict::fail;
  // The interval's low end is the fastest loss still likely, so a pass needs even that to be
  // within the rate: a low of -8 passes against 10, a low of -12 does not.
  if (-fit.low <= rate.bytes) return Verdict::pass;
  return Verdict::cannotTell;
}

ScopeJudge::ScopeJudge(const Gates &gates, std::string scope)
    : gates_(gates), scope_(std::move(scope)), points_(gates.window) {}

// Takes over all that the other has gathered, its reports, points and any verdict below the
// threshold, and changes only the name. From then on the two count apart.
ScopeJudge::ScopeJudge(const ScopeJudge &other, std::string scope)
    : ScopeJudge(other) {
  scope_ = std::move(scope);
}

// Gives a verdict at most once, for the first report below the threshold, and null for the others.
// The pointer is into this object, which keeps the verdict for finish().
const GateVerdict *ScopeJudge::report(const LogReport &report,
                                      const ReportFigures &figures) {
  ++reports_;
  lastLine_ = report.line;
  if (lastFile_ != report.file) lastFile_ = report.file;
  if (report.status == ReportStatus::whole) {
    // A rate a report is a rate a report of the scope's own: a writer's
    // reports among another's are each one report apart.
    points_.add(TrendPoint{reports_, figures.time, figures.mappable});
    if (figures.time) {
      // Each time is weighed against the one just before, not the latest seen: 1, 5, 3, 4 is one
      // step back. Reports that are not whole do not count here.
      if (lastTime_ && figures.time->before(*lastTime_)) ++stepsBack_;
      lastTime_ = figures.time;
    }
  } else {
    ++notWhole_;
  }
  // Reports that are not whole are weighed too. Room equal to the threshold is not below it, and a
  // threshold of 0 means the gate is off.
  const uint64_t room = figures.mappable;
  if (gates_.failBelow == 0 || room >= gates_.failBelow || below_) {
    return nullptr;
  }
  // Less room than the largest region means that a limit is what holds the report back, so the
  // limit is named; otherwise the region's size is.
  const std::string text = room < figures.largestSize
                               ? "leaves " + mebibytesText(room) +
                                     " MiB to map under its nearer limit (" +
                                     report.limits.names + ")"
                               : "has a largest free region of " +
                                     mebibytesText(figures.largestSize) +
                                     " MiB";
  GateVerdict verdict{GateKind::below, Verdict::fail, "", report.line,
                      report.file};
  // Numbered within the scope: for a run, within its file.
  appendForTerminal(&verdict.reason,
                    "report " + std::to_string(reports_) + " (" +
                        linePlace(report.file, report.line) + ") " + text,
                    std::string::npos);
  // Exact figures, as the threshold is weighed to the byte.
  verdict.reason += ", below " + mebibytesText(gates_.failBelow) + " MiB";
  below_ = std::move(verdict);
  return &*below_;
}

Trend ScopeJudge::trend() const {
  // In hours only if the points are timed, else by report.
  return points_.fit(points_.timed() ? TrendUnit::hour : TrendUnit::report);
}

std::vector<GateVerdict> ScopeJudge::finish() const {
  std::vector<GateVerdict> verdicts;
  const std::string place = scope_.empty() ? "" : scope_ + ": ";
  if (gates_.failBelow != 0) {
    if (below_) {
      // Stands without the scope's name, as its reason already names the file and line.
      verdicts.push_back(*below_);
    } else if (reports_ == 0) {
      verdicts.push_back(GateVerdict{GateKind::below, Verdict::cannotTell,
                                     place + "no report to weigh", 0, ""});
    } else {
      verdicts.push_back(GateVerdict{GateKind::below, Verdict::pass,
                                     place + "every report leaves " +
                                         mebibytesText(gates_.failBelow) +
                                         " MiB or more to map",
                                     0, ""});
    }
  }
  if (gates_.failTrend) verdicts.push_back(judgeTrend());
  return verdicts;
}

GateVerdict ScopeJudge::judgeTrend() const {
  // The rate must be set: finish() calls this only when it is.
  const TrendRate &rate = *gates_.failTrend;
  const std::string place = scope_.empty() ? "" : scope_ + ": ";
  const std::string gate = place + "--fail-trend=" + rate.text + ": ";
  GateVerdict verdict{GateKind::trend, Verdict::cannotTell, "", lastLine_,
                      lastFile_};
  // Only whole reports add points, so this also covers a scope that has reports but no whole one.
  if (points_.added() == 0) {
    verdict.reason = gate + "no whole report to weigh the trend over";
    return verdict;
  }
  if (!rate.perReport && !points_.timed()) {
    verdict.reason = gate +
                     "not every report has a time to weigh a rate in time by "
                     "(a rate a report, as 1M/report, needs none)";
    return verdict;
  }
  // Series of reports read out of order, again and again: several
  // writers taken for one.
  if (stepsBack_ > 1) {
    // A single step back is let through. From the second on no trend is judged, not even for a
    // rate per report, since the order of the reports is in doubt.
    verdict.reason = gate + "the times go back " + std::to_string(stepsBack_) +
                     " times: more than one writer? --writer=REGEX judges "
                     "each on its own";
    return verdict;
  }
  // The unit follows the rate and not the points as in trend(), so that slope and rate can be
  // compared as they are.
  const Trend trend =
      points_.fit(rate.perReport ? TrendUnit::report : TrendUnit::hour);
  const std::string line =
      trendLine(trend, forecastOf(trend, gates_.forecastSize), notWhole_ > 0);
  const TheilSenFit &fit = trend.fit;
  verdict.verdict = trendVerdict(trend, rate);
  switch (verdict.verdict) {
    case Verdict::fail:
      verdict.reason = place + "room left to map lost faster than " +
                       rate.text + ": " + line;
      break;
    case Verdict::pass:
      verdict.reason = place + "room left to map lost no faster than " +
                       rate.text + ", by the whole 95% interval: " + line;
      break;
    case Verdict::cannotTell:
      // Asks again what trendVerdict() asked, to tell its causes apart. With enough points and a
      // slope past the rate, only an interval reaching 0 can have kept it from failing; otherwise
      // the slope is within the rate and the interval's low end is not.
      if (trend.points < kLeastTrendPoints || !fit.bounded) {
        verdict.reason =
            gate + "too few reports to judge the trend by: " + line;
      } else if (-fit.slope > rate.bytes) {
        verdict.reason = gate +
                         "cannot tell: lost faster than the rate, but the 95% "
                         "interval reaches 0: " +
                         line;
      } else {
        verdict.reason = gate +
                         "cannot tell: the 95% interval reaches a loss faster "
                         "than the rate: " +
                         line;
      }
      break;
  }
  return verdict;
}
