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

#endif  // TARQUELLON_READER_RUNS_BASELINE_H_
