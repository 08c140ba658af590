// baseline.cc: medians, the rank test or the intervals, and the text.
#include "reader/runs/baseline.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "nlohmann/json.hpp"
#include "reader/figures/mann_whitney.h"
#include "reader/rows/trend_text.h"
#include "reader/runs/json_csv.h"

namespace {

using Json = nlohmann::ordered_json;

// Reduces a baseline's and a candidate's runs to one Comparison a figure, and writes those out.
// compareRuns goes through kCompared: sideOf collects each side's values, the medians come from
// them, and the counts and units choose the verdict. The writers work from the finished Comparison
// alone, so the table, CSV, JSON and pictures show the same numbers. A side's two vectors run in
// step, values[i] being taken from runs[i], and its pointers lead into the caller's vectors, which
// must not change while the side is in use.
struct Side {
  std::vector<double> values;
  std::vector<const RunFigures *> runs;
};

// What is compared, figure by figure: its words, and its value in a run
// (none where the run has none).
struct ComparedFigure {
  Comparison::Figure figure;
  const char *name;  // as the table and the gate write it
  const char *key;   // as CSV and JSON write it
  std::optional<double> (*value)(const RunFigures &run);
};

// The order here is the order of the comparisons, and so of the lines written. A figure added to
// the enum needs an entry too, as comparedFigure falls back to the first one.
constexpr ComparedFigure kCompared[] = {
    {Comparison::Figure::lowestRoom, "lowest room", "lowest_room",
     [](const RunFigures &run) -> std::optional<double> {
       return static_cast<double>(run.lowestRoom);
     }},
    {Comparison::Figure::endRoom, "room at the end", "end_room",
     [](const RunFigures &run) -> std::optional<double> {
       return static_cast<double>(run.lastRoom);
     }},
    {Comparison::Figure::trend, "trend", "trend",
     [](const RunFigures &run) -> std::optional<double> {
       // A run whose trend is not bounded still counts for both rooms, so the number of runs can
       // differ from figure to figure.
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

// A file that was read but held no report has no room to compare, and must not pull a median.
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
  // The first run seen sets the unit and the others must match it. With no run on either side the
  // result is true and the unit is left as it was.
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

std::string mib(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", bytes / 1048576);
  const std::string shown = text;
  // A small negative value rounds to minus zero: -100 bytes is about -0.0001 MiB, which would
  // print as "-0.000".
  return shown == "-0.000" ? "0.000" : shown;
}

std::string valueText(const Comparison &c, double value) {
  return c.figure == Comparison::Figure::trend ? rateText(value, c.unit)
                                               : mib(value) + " MiB";
}

std::string percentText(double percent) {
  if (std::isinf(percent)) return "all";
  char text[64];
  // The sign is written for gains too: 12.34 gives "+12.3%".
  std::snprintf(text, sizeof text, "%+.1f%%", percent);
  return text;
}

std::string noiseText(const Comparison &c) {
  char p[64] = "";
  if (c.p) std::snprintf(p, sizeof p, "p=%.3f", *c.p);
  switch (c.test) {
    case Comparison::Test::rankTest:
      // The tilde marks noise and the p-value is shown either way: "p=0.029" or "~ (p=0.343)".
      return c.noise ? std::string("~ (") + p + ")" : std::string(p);
    case Comparison::Test::intervals:
      return c.noise ? "~ (95% intervals overlap)" : "95% intervals apart";
    case Comparison::Test::tooFew:
      return "~ (too few runs)";
    case Comparison::Test::mixedUnits:
      return "~ (trends in hours and in reports)";
  }
  return "~";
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
  // The ordered JSON type keeps keys as they are inserted, so these lines fix the order of the
  // fields in the output.
  object["comparison"] = true;
  object["figure"] = comparedFigure(c.figure).key;
  object["unit"] = c.figure != Comparison::Figure::trend ? "bytes"
                   : c.unit == TrendUnit::hour           ? "bytes_per_hour"
                                                         : "bytes_per_report";
  object["baseline_runs"] = c.baselineRuns;
  object["candidate_runs"] = c.candidateRuns;
  // Both sides need a run before a change is written; otherwise it would be worked out from the
  // median of an empty list.
  const bool any = c.baselineRuns > 0 && c.candidateRuns > 0;
  object["baseline"] = c.baselineRuns > 0 ? Json(c.baseline) : Json(nullptr);
  object["candidate"] = c.candidateRuns > 0 ? Json(c.candidate) : Json(nullptr);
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

const char *figureName(Comparison::Figure figure) {
  return comparedFigure(figure).name;
}

std::optional<double> Comparison::changePercent() const {
  if (baseline == 0) return std::nullopt;
  // Dividing by the magnitude keeps the sign right for falling trends: from -200 to -300 gives
  // -100 / 200, or -50%, where dividing by -200 would give a gain.
  return (candidate - baseline) / std::fabs(baseline) * 100;
}

bool Comparison::regressed(double percent) const {
  // The limit itself passes: 5% worse with a limit of 5 is no regression.
  return worse && !noise && worsePercent > percent;
}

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
    // For the trend this call also fills in c.unit; for the rooms it is skipped and the unit keeps
    // its default.
    if (trend && !oneUnit(before, after, &c.unit)) {
      // Medians in different units can't be ranked, so worse stays false and noise true, and
      // regressed can't hold.
      c.test = Comparison::Test::mixedUnits;
      comparisons.push_back(c);
      continue;
    }
    if (c.baselineRuns > 0 && c.candidateRuns > 0) {
      // Lower is worse for every figure here: less room, or a slope that falls faster. From 2000
      // to 1900 is worse by 5%.
      c.worse = c.candidate < c.baseline;
      if (c.worse) {
        c.worsePercent =
            c.baseline == 0
                ? std::numeric_limits<double>::infinity()
                : (c.baseline - c.candidate) / std::fabs(c.baseline) * 100;
      }
    }
    // With four runs a side, complete separation gives an exact two-sided p of 2/70, about 0.029.
    // With three it is 2/20, or 0.1, which could never get under kNoiseP.
    if (c.baselineRuns >= kLeastRankTestRuns &&
        c.candidateRuns >= kLeastRankTestRuns) {
      const MannWhitney test = mannWhitney(before.values, after.values);
      c.test = Comparison::Test::rankTest;
      c.p = test.p;
      c.exact = test.exact;
      c.noise = test.p > kNoiseP;
    } else if (trend && c.baselineRuns == 1 && c.candidateRuns == 1) {
      // The counts are both 1 here, so front() exists. Other small counts, such as 2 against 2,
      // keep the defaults: too few runs, and noise.
      const TheilSenFit &a = before.runs.front()->trend.fit;
      const TheilSenFit &b = after.runs.front()->trend.fit;
      c.test = Comparison::Test::intervals;
      // Apart means one interval ends strictly below the other's start: -30 to -20 and -15 to -5
      // are apart, while ends that touch count as overlapping.
      c.noise = !(a.high < b.low || b.high < a.low);
    }
    comparisons.push_back(c);
  }
  return comparisons;
}

std::string regressionLine(const Comparison &c, double percent) {
  if (!c.regressed(percent)) return "";
  char limit[64];
  std::snprintf(limit, sizeof limit, "%g%%", percent);
  // The share is negated to print as a loss, then loses its minus below, as "worse by" already
  // says it: 5 becomes "-5.0%" and then "5.0%".
  std::string by = percentText(-c.worsePercent);
  if (std::isinf(c.worsePercent)) by = "more than any share of 0";
  return std::string("the ") + figureName(c.figure) +
         " is worse than the baseline's by " +
         (by.front() == '-' ? by.substr(1) : by) + " (more than " + limit +
         "): " + valueText(c, c.baseline) + " -> " + valueText(c, c.candidate) +
         ", " + noiseText(c);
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
      // The table alone leaves the switch; the other formats have returned by now.
      break;
  }
  out += "Against the baseline (medians over the runs):\n";
  for (const Comparison &c : comparisons) {
    const ComparisonCells cells = comparisonCells(c);
    std::string row = "  " + cells.figure + ": ";
    if (!cells.compared) {
      row += "no run to compare (baseline " + std::to_string(c.baselineRuns) +
             ", candidate " + std::to_string(c.candidateRuns) + ")";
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
  // The figure and the runs are set before this return, so a caller can still say which side had
  // none.
  if (c.baselineRuns == 0 || c.candidateRuns == 0) return cells;
  cells.compared = true;
  cells.baseline = valueText(c, c.baseline);
  cells.candidate = valueText(c, c.candidate);
  const auto change = c.changePercent();
  // A baseline of 0 gives no percentage, so the cell says where the change started instead.
  cells.change = change ? percentText(*change) : std::string("from 0");
  cells.test = noiseText(c);
  return cells;
}
