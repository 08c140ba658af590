// comparison_picture.h: a candidate's runs over a baseline's, drawn: each
// run's room left to map over its own time, and each figure's medians with
// the test's verdict, as an SVG picture or a page.
#ifndef TARQUELLON_READER_RUNS_COMPARISON_PICTURE_H_
#define TARQUELLON_READER_RUNS_COMPARISON_PICTURE_H_

#include <string>
#include <vector>

#include "reader/runs/baseline.h"
#include "reader/runs/runs.h"

// The runs to draw: each side's, with their curves (RunTracker::keepCurves),
// and the comparison of their figures.
struct ComparedRuns {
  const std::vector<RunFigures> *baseline = nullptr;
  const std::vector<RunFigures> *candidate = nullptr;
  const std::vector<Comparison> *comparisons = nullptr;
};

// The colours of each side's lines.
constexpr const char *kBaselineColour = "#969696";
constexpr const char *kCandidateColour = "#d95f02";

// The picture: a line a run, from its first report (in seconds where every
// run's reports have times, else in reports), the baseline's grey under the
// candidate's colour, and under them each figure's medians side by side,
// its change and the test's verdict, as the text writes them.
std::string comparisonSvg(const ComparedRuns &runs, const std::string &title);

// The same as a page that opens from the file alone: the lines, pointing at
// one names its run's file, and the medians as a table.
std::string comparisonPage(const ComparedRuns &runs, const std::string &title);

#endif  // TARQUELLON_READER_RUNS_COMPARISON_PICTURE_H_
