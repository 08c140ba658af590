// baseline.h: a candidate's runs against a baseline's: for each figure,
// both medians, the change, and whether it is more than noise.
#ifndef TARQUELLON_READER_RUNS_BASELINE_H_
#define TARQUELLON_READER_RUNS_BASELINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "reader/options/read_options.h"
#include "reader/runs/runs.h"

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

  // Signed, in percent of the baseline's magnitude; none from 0.
  std::optional<double> changePercent() const;
  // Worse by more than percent and more than noise.
  bool regressed(double percent) const;
};

// The figures of the runs that were read: the lowest room, the room at the
// end and the trend's rate.
std::vector<Comparison> compareRuns(const std::vector<RunFigures> &baseline,
                                    const std::vector<RunFigures> &candidate);

// The comparison as the format asks: a table, CSV with a header row, or
// one JSON object a figure with "comparison": true.
std::string comparisonText(const std::vector<Comparison> &comparisons,
                           OutputFormat format);

// A comparison as the text writes it, piece by piece, for every form
// that shows it (the text, the pictures): the figure's name, both
// medians, the change, the test's verdict (p=0.029, "~ (p=0.343)", ...)
// and the runs a side; compared is false where a side has no run, and the
// rest then empty but for runs.
struct ComparisonCells {
  bool compared = false;
  std::string figure;
  std::string baseline;
  std::string candidate;
  std::string change;
  std::string test;
  std::string runs;  // "4 and 4"
};
ComparisonCells comparisonCells(const Comparison &comparison);

// "lowest room", "room at the end", "trend".
const char *figureName(Comparison::Figure figure);

// Why the comparison fails --fail-regression=percent, as standard error
// shows it (no line end); "" where it does not.
std::string regressionLine(const Comparison &comparison, double percent);

#endif  // TARQUELLON_READER_RUNS_BASELINE_H_
