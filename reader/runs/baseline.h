// baseline.h: a candidate's runs against a baseline's: for each figure,
// both medians, the change, and whether it is more than noise.
#ifndef TARQUELLON_READER_RUNS_BASELINE_H_
#define TARQUELLON_READER_RUNS_BASELINE_H_

#include <string>
#include <vector>

#include "reader/judge/regression.h"
#include "reader/options/read_options.h"
#include "reader/runs/runs.h"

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
// and the runs a side; compared is false where a side has no run or the
// trends are in different units, and the rest then empty but for runs and
// the note that says which.
struct ComparisonCells {
  bool compared = false;
  std::string figure;
  std::string baseline;
  std::string candidate;
  std::string change;
  std::string test;
  std::string runs;  // "4 and 4"
  std::string note;  // where not compared: "no run to compare", ...
};
ComparisonCells comparisonCells(const Comparison &comparison);

#endif  // TARQUELLON_READER_RUNS_BASELINE_H_
