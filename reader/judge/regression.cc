// regression.cc: each figure's verdict against the baseline, and the words
// a comparison is told in.
#include "reader/judge/regression.h"

#include <cmath>
#include <cstdio>

#include "reader/rows/trend_text.h"

namespace {

// Turns each Comparison into a pass, fail or cannot-tell verdict with the sentence that explains
// it. regressionVerdicts() hands the comparisons one by one, in order, to regressionVerdict(),
// which first rules out those that cannot be judged and then leaves the decision to
// Comparison::regressed(). The remaining functions write figures, percents and the noise test as
// text, and the verdicts' reasons are put together from them. Nothing is kept between calls.
std::string mib(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", bytes / 1048576);
  const std::string shown = text;
  // A tiny negative value rounds to "-0.000", as -100 bytes would, and is shown without its sign.
  return shown == "-0.000" ? "0.000" : shown;
}

std::string limitText(double percent) {
  char limit[64];
  std::snprintf(limit, sizeof limit, "%g%%", percent);
  return limit;
}

// The order of the checks matters: missing runs and mixed units come first because the values then
// have no meaning to print, and too few runs come before regressed(), so that they end as cannot
// tell and not as a pass.
GateVerdict regressionVerdict(const Comparison &c, double percent) {
  GateVerdict verdict{GateKind::regression, Verdict::pass, "", 0, ""};
  const std::string figure = figureName(c.figure);
  if (c.baselineRuns == 0 || c.candidateRuns == 0) {
    verdict.verdict = Verdict::cannotTell;
    verdict.reason = "--fail-regression: the " + figure +
                     " cannot be compared: no run of it (baseline " +
                     std::to_string(c.baselineRuns) + ", candidate " +
                     std::to_string(c.candidateRuns) + ")";
    return verdict;
  }
  if (c.test == Comparison::Test::mixedUnits) {
    verdict.verdict = Verdict::cannotTell;
    verdict.reason = "--fail-regression: the " + figure +
                     " cannot be compared: some runs' trends are in hours, "
                     "others' in reports";
    return verdict;
  }
  const std::string values = comparedValueText(c, c.baseline) + " -> " +
                             comparedValueText(c, c.candidate);
  // Too few runs a side to tell any change from noise: neither side of the
  // percent is evidence, so no verdict but cannot tell.
  if (c.test == Comparison::Test::tooFew) {
    std::string change = "is no worse than the baseline's";
    // Strictly more, as in regressed(): with a limit of 10, a figure worse by exactly 10% is told
    // as "no more than".
    if (c.worse && c.worsePercent > percent) {
      change =
          "is worse than the baseline's by more than " + limitText(percent);
    } else if (c.worse) {
      change =
          "is worse than the baseline's by no more than " + limitText(percent);
    }
    verdict.verdict = Verdict::cannotTell;
    verdict.reason = "--fail-regression=" + limitText(percent) + ": the " +
                     figure + " " + change + " (" + values +
                     "), but the runs are too few to tell it from noise (" +
                     std::to_string(c.baselineRuns) + " and " +
                     std::to_string(c.candidateRuns) + "; a side needs " +
                     std::to_string(kLeastRankTestRuns) + ")";
    return verdict;
  }
  if (c.regressed(percent)) {
    // Negated so that percentText() writes a loss with a minus, which is cut off below: 92 becomes
    // "-92.0%" and then "92.0%". An infinite share would read "all" and gets words of its own.
    std::string by = percentText(-c.worsePercent);
    if (std::isinf(c.worsePercent)) by = "more than any share of 0";
    verdict.verdict = Verdict::fail;
    verdict.reason = "the " + figure + " is worse than the baseline's by " +
                     (by.front() == '-' ? by.substr(1) : by) + " (more than " +
                     limitText(percent) + "): " + values + ", " + noiseText(c);
    return verdict;
  }
  // Reached both when the change is within the limit and when it is larger but noise; the verdict
  // is still the pass it began as.
  verdict.reason = "the " + figure + " is not worse than the baseline's by " +
                   "more than " + limitText(percent) + " and noise: " + values +
                   ", " + noiseText(c);
  return verdict;
}

}  // namespace

std::optional<double> Comparison::changePercent() const {
  if (baseline == 0) return std::nullopt;
  // Divided by the magnitude, so the sign tells the direction for negative trends too: from -100
  // to -192 is -92%, not +92%.
  return (candidate - baseline) / std::fabs(baseline) * 100;
}

bool Comparison::regressed(double percent) const {
  // compared() comes first, as worsePercent means nothing between trends in different units.
  return compared() && worse && !noise && worsePercent > percent;
}

std::vector<GateVerdict> regressionVerdicts(
    const std::vector<Comparison> &comparisons, double percent) {
  std::vector<GateVerdict> verdicts;
  for (const Comparison &c : comparisons) {
    verdicts.push_back(regressionVerdict(c, percent));
  }
  return verdicts;
}

const char *figureName(Comparison::Figure figure) {
  switch (figure) {
    case Comparison::Figure::lowestRoom:
      return "lowest room";
    case Comparison::Figure::endRoom:
      return "room at the end";
    case Comparison::Figure::trend:
      return "trend";
  }
  return "";
}

std::string comparedValueText(const Comparison &c, double value) {
  return c.figure == Comparison::Figure::trend ? rateText(value, c.unit)
                                               : mib(value) + " MiB";
}

std::string percentText(double percent) {
  if (std::isinf(percent)) return "all";
  char text[64];
  std::snprintf(text, sizeof text, "%+.1f%%", percent);
  return text;
}

std::string noiseText(const Comparison &c) {
  // Stays empty where the comparison has no p-value.
  char p[64] = "";
  if (c.p) std::snprintf(p, sizeof p, "p=%.3f", *c.p);
  switch (c.test) {
    case Comparison::Test::rankTest:
      // Gives "~ (p=0.400)" for noise and plain "p=0.010" for a change that is more than noise.
      return c.noise ? std::string("~ (") + p + ")" : std::string(p);
    case Comparison::Test::intervals:
      return c.noise ? "~ (95% intervals overlap)" : "95% intervals apart";
    case Comparison::Test::tooFew:
      return "~ (too few runs)";
    case Comparison::Test::mixedUnits:
      return "not compared (trends in hours and in reports)";
  }
  return "~";
}
