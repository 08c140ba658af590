// regression.h: --fail-regression judged on a candidate's figures against
// a baseline's, each figure compared by its medians and a test of noise.
#ifndef TARQUELLON_READER_JUDGE_REGRESSION_H_
#define TARQUELLON_READER_JUDGE_REGRESSION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "reader/figures/trend.h"
#include "reader/judge/verdict.h"

// Each side needs this many runs of a figure for the rank test; with one
// a side, the trends' 95% intervals are compared instead.
constexpr size_t kLeastRankTestRuns = 4;
constexpr double kNoiseP = 0.05;

struct Comparison {
  enum class Figure { lowestRoom, endRoom, trend };
  enum class Test { rankTest, intervals, tooFew, mixedUnits };
  Figure figure = Figure::lowestRoom;
  Test test = Test::tooFew;
  TrendUnit unit = TrendUnit::report;  // the trend's, where compared
  size_t baselineRuns = 0;  // with the figure: read, and for the trend bounded
  size_t candidateRuns = 0;
  double baseline = 0;  // medians: bytes, or bytes a unit for the trend
  double candidate = 0;
  std::optional<double> p;  // the rank test's, two-sided
  bool exact = false;       // the p-value is exact
  bool noise = true;        // "~": not shown to be more than noise
  // Worse: the candidate lower (less room, or room lost faster); by how
  // much, in percent of the baseline's magnitude (infinite from 0).
  bool worse = false;
  double worsePercent = 0;

  // Both sides have the figure, in one unit.
  bool compared() const {
    return baselineRuns > 0 && candidateRuns > 0 && test != Test::mixedUnits;
  }
  // Signed, in percent of the baseline's magnitude; none from 0.
  std::optional<double> changePercent() const;
  // Worse by more than percent and more than noise.
  bool regressed(double percent) const;
};

// One verdict a figure: cannot tell where a side has no run of it, the
// trends are in different units, or the runs are too few to test it,
// whatever its change; else fail where it is worse by more than percent
// and more than noise, and pass.
std::vector<GateVerdict> regressionVerdicts(
    const std::vector<Comparison> &comparisons, double percent);

// "lowest room", "room at the end", "trend".
const char *figureName(Comparison::Figure figure);
// A median as the comparison writes it: "12.500 MiB", "-20.5 MiB/h".
std::string comparedValueText(const Comparison &comparison, double value);
// "+12.5%", "all" for an infinite share.
std::string percentText(double percent);
// Whether the change is more than noise, and by which test: "p=0.012",
// "~ (too few runs)".
std::string noiseText(const Comparison &comparison);

#endif  // TARQUELLON_READER_JUDGE_REGRESSION_H_
