// baseline.cc: medians, the rank test or the intervals, and the text.
#include "reader/runs/baseline.h"

#include <cmath>
#include <limits>
#include <optional>

#include "nlohmann/json.hpp"
#include "reader/figures/mann_whitney.h"
#include "reader/runs/json_csv.h"

namespace {

using Json = nlohmann::ordered_json;

struct Side {
  std::vector<double> values;
  std::vector<const RunFigures *> runs;
};

// What is compared, figure by figure: its words, and its value in a run
// (none where the run has none).
struct ComparedFigure {
  Comparison::Figure figure;
  const char *key;  // as CSV and JSON write it
  std::optional<double> (*value)(const RunFigures &run);
};

constexpr ComparedFigure kCompared[] = {
    {Comparison::Figure::lowestRoom, "lowest_room",
     [](const RunFigures &run) -> std::optional<double> {
       return static_cast<double>(run.lowestRoom);
     }},
    {Comparison::Figure::endRoom, "end_room",
     [](const RunFigures &run) -> std::optional<double> {
       return static_cast<double>(run.lastRoom);
     }},
    {Comparison::Figure::trend, "trend",
     [](const RunFigures &run) -> std::optional<double> {
       if (!run.trend.fit.bounded) return std::nullopt;
       return run.trend.fit.slope;
     }},
};

const ComparedFigure &comparedFigure(Comparison::Figure figure) {
  for (const ComparedFigure &compared : kCompared) {
    if (compared.figure == figure) return compared;
  }
  return kCompared[0];
}

bool counted(const RunFigures &run) { return run.read && run.reports > 0; }

Side sideOf(const std::vector<RunFigures> &runs,
            const ComparedFigure &compared) {
  Side side;
  for (const RunFigures &run : runs) {
    if (!counted(run)) continue;
    const std::optional<double> value = compared.value(run);
    if (!value) continue;
    side.values.push_back(*value);
    side.runs.push_back(&run);
  }
  return side;
}

// Every run's trend in one unit: the unit, or none.
bool oneUnit(const Side &a, const Side &b, TrendUnit *unit) {
  bool any = false;
  for (const Side *side : {&a, &b}) {
    for (const RunFigures *run : side->runs) {
      if (any && run->trend.unit != *unit) return false;
      *unit = run->trend.unit;
      any = true;
    }
  }
  return true;
}

const char *testName(Comparison::Test test) {
  switch (test) {
    case Comparison::Test::rankTest:
      return "mann_whitney";
    case Comparison::Test::intervals:
      return "intervals";
    case Comparison::Test::tooFew:
      return "too_few_runs";
    case Comparison::Test::mixedUnits:
      return "mixed_units";
  }
  return "";
}

Json comparisonJson(const Comparison &c) {
  Json object;
  object["comparison"] = true;
  object["figure"] = comparedFigure(c.figure).key;
  object["unit"] = c.figure != Comparison::Figure::trend ? "bytes"
                   : c.unit == TrendUnit::hour           ? "bytes_per_hour"
                                                         : "bytes_per_report";
  object["baseline_runs"] = c.baselineRuns;
  object["candidate_runs"] = c.candidateRuns;
  const bool any = c.compared();
  // Medians over rates in different units are no figure.
  const bool oneUnit = c.test != Comparison::Test::mixedUnits;
  object["baseline"] =
      c.baselineRuns > 0 && oneUnit ? Json(c.baseline) : Json(nullptr);
  object["candidate"] =
      c.candidateRuns > 0 && oneUnit ? Json(c.candidate) : Json(nullptr);
  const auto change = c.changePercent();
  object["change_percent"] = any && change ? Json(*change) : Json(nullptr);
  object["test"] = testName(c.test);
  object["p"] = c.p ? Json(*c.p) : Json(nullptr);
  object["exact"] = c.exact;
  object["noise"] = c.noise;
  object["worse"] = c.worse;
  return object;
}

}  // namespace

std::vector<Comparison> compareRuns(const std::vector<RunFigures> &baseline,
                                    const std::vector<RunFigures> &candidate) {
  std::vector<Comparison> comparisons;
  for (const ComparedFigure &compared : kCompared) {
    const Comparison::Figure figure = compared.figure;
    Comparison c;
    c.figure = figure;
    const Side before = sideOf(baseline, compared);
    const Side after = sideOf(candidate, compared);
    c.baselineRuns = before.values.size();
    c.candidateRuns = after.values.size();
    c.baseline = median(before.values);
    c.candidate = median(after.values);
    const bool trend = figure == Comparison::Figure::trend;
    if (trend && !oneUnit(before, after, &c.unit)) {
      c.test = Comparison::Test::mixedUnits;
      comparisons.push_back(c);
      continue;
    }
    if (c.baselineRuns > 0 && c.candidateRuns > 0) {
      c.worse = c.candidate < c.baseline;
      if (c.worse) {
        c.worsePercent =
            c.baseline == 0
                ? std::numeric_limits<double>::infinity()
                : (c.baseline - c.candidate) / std::fabs(c.baseline) * 100;
      }
    }
    if (c.baselineRuns >= kLeastRankTestRuns &&
        c.candidateRuns >= kLeastRankTestRuns) {
      const MannWhitney test = mannWhitney(before.values, after.values);
      c.test = Comparison::Test::rankTest;
      c.p = test.p;
      c.exact = test.exact;
      c.noise = test.p > kNoiseP;
    } else if (trend && c.baselineRuns == 1 && c.candidateRuns == 1) {
      const TheilSenFit &a = before.runs.front()->trend.fit;
      const TheilSenFit &b = after.runs.front()->trend.fit;
      c.test = Comparison::Test::intervals;
      c.noise = !(a.high < b.low || b.high < a.low);
    }
    comparisons.push_back(c);
  }
  return comparisons;
}

std::string comparisonText(const std::vector<Comparison> &comparisons,
                           OutputFormat format) {
  std::string out;
  switch (format) {
    case OutputFormat::json:
      for (const Comparison &c : comparisons) {
        out += comparisonJson(c).dump() + "\n";
      }
      return out;
    case OutputFormat::csv: {
      std::vector<Json> objects;
      for (const Comparison &c : comparisons) {
        objects.push_back(comparisonJson(c));
      }
      return csvOfObjects(objects, "comparison");
    }
    case OutputFormat::table:
      break;
  }
  out += "Against the baseline (medians over the runs):\n";
  for (const Comparison &c : comparisons) {
    const ComparisonCells cells = comparisonCells(c);
    std::string row = "  " + cells.figure + ": ";
    if (c.baselineRuns == 0 || c.candidateRuns == 0) {
      row += "no run to compare (baseline " + std::to_string(c.baselineRuns) +
             ", candidate " + std::to_string(c.candidateRuns) + ")";
    } else if (!cells.compared) {
      // Rates in different units have no share of each other.
      row += cells.note + "; runs " + cells.runs;
    } else {
      row += cells.baseline + " -> " + cells.candidate + " (" + cells.change +
             "), " + cells.test + "; runs " + cells.runs;
    }
    out += row + "\n";
  }
  return out;
}

ComparisonCells comparisonCells(const Comparison &c) {
  ComparisonCells cells;
  cells.figure = figureName(c.figure);
  cells.runs = std::to_string(c.baselineRuns) + " and " +
               std::to_string(c.candidateRuns);
  if (c.baselineRuns == 0 || c.candidateRuns == 0) {
    cells.note = "no run to compare";
    return cells;
  }
  if (!c.compared()) {
    cells.note = noiseText(c);
    return cells;
  }
  cells.compared = true;
  cells.baseline = comparedValueText(c, c.baseline);
  cells.candidate = comparedValueText(c, c.candidate);
  const auto change = c.changePercent();
  cells.change = change ? percentText(*change) : std::string("from 0");
  cells.test = noiseText(c);
  return cells;
}
