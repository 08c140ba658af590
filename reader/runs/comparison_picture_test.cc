// comparison_picture_test.cc: a run's curve kept in bounded memory, its
// lowest rooms kept, and the picture of runs made here: a line a run, the
// axis the runs' times allow, names escaped, the medians the text's.
#include "reader/runs/comparison_picture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Checks how RunCurve thins its points, and what the picture and the page contain. The first test
// feeds a curve directly with made-up reports. The second builds its runs with run, which drives a
// RunTracker through one file, compares them with compareRuns, and then searches the finished SVG
// and HTML for the expected pieces of markup.
constexpr uint64_t kMiB = 0x100000;

size_t count(const std::string &text, const std::string &part) {
  size_t found = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

TEST(RunCurve, KeepsAtMostItsPointsAndEachStretchsLowest) {
  struct Case {
    uint64_t reports;
    size_t points;
  };
  // The two middle cases stand on either side of the limit: one report short of it each report
  // keeps its point, and the next one halves them to kCurvePoints.
  const std::vector<Case> cases = {
      {1, 1},
      {2 * kCurvePoints - 1, 2 * kCurvePoints - 1},
      {2 * kCurvePoints, kCurvePoints},
      {10000, 10000 / 32 + 1},  // spans of 32: 312 whole, one gathering
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reports);
    RunCurve curve;
    for (uint64_t i = 1; i <= c.reports; ++i) {
      LogTime time;
      time.local = 1797588000 + static_cast<int64_t>(i) * 10;
      time.zone = LogTime::Zone::utc;
      // A dip at report 777 alone.
      curve.add(i, time, i == 777 ? 1 : 1000 * kMiB);
    }
    const std::vector<CurvePoint> points = curve.all();
    EXPECT_EQ(points.size(), c.points);
    EXPECT_LE(points.size(), 2 * kCurvePoints);
    // The times fed in start at a large number, so this shows that a curve counts seconds from its
    // own first report.
    EXPECT_EQ(points.front().seconds, 0);
    EXPECT_EQ(points.front().index, 1u);
    // Thinning may merge report 777 with its neighbours, but the point that stands for them must
    // keep the dip, or the picture would hide the lowest room.
    uint64_t lowest = UINT64_MAX;
    for (const CurvePoint &point : points) {
      if (point.room < lowest) lowest = point.room;
    }
    // A case with fewer reports never reaches the dip, so its lowest is the level room.
    EXPECT_EQ(lowest, c.reports >= 777 ? 1 : 1000 * kMiB);
  }
}

// A run of reports rooms, one a minute where timed.
RunFigures run(const std::string &file, const std::vector<uint64_t> &rooms,
               bool timed) {
  // Goes through the tracker's calls in sequence: curves on, file begun, reports, file ended. The
  // run is returned by value, so it outlives the tracker.
  ReadOptions options;
  RunTracker tracker(options);
  tracker.keepCurves();
  tracker.beginFile(file);
  uint64_t number = 0;
  for (const uint64_t room : rooms) {
    LogReport report;
    report.number = ++number;
    report.file = file;
    ReportFigures figures;
    figures.largestSize = room * kMiB;
    figures.mappable = figures.largestSize;
    // Without this the report carries no time, which is what puts the picture on the report axis.
    if (timed) {
      LogTime time;
      time.local = 1797588000 + static_cast<int64_t>(number) * 60;
      time.zone = LogTime::Zone::utc;
      figures.time = time;
    }
    tracker.report(report, figures);
  }
  tracker.endFile(true);
  return tracker.runs().back();
}

TEST(ComparisonPicture, ALineARunOnTheAxisTheirTimesAllow) {
  const std::vector<uint64_t> falling = {2000, 1900, 1800, 1700, 1600};
  // The file names hold characters that must be escaped in an attribute, an ampersand here and a
  // quote in the candidate's.
  const std::vector<RunFigures> baseline = {run("a&b.log", falling, true),
                                            run("two.log", falling, true)};
  const std::vector<RunFigures> timed = {run("c\"d.log", falling, true)};
  const std::vector<RunFigures> untimed = {run("e.log", falling, false)};
  // The baseline has times in both rounds, so the second shows that one run without them is enough
  // to change the axis.
  for (const auto &[candidate, axis] :
       {std::pair{timed, "time from each run's first report"},
        std::pair{untimed, "reports from each run's first"}}) {
    SCOPED_TRACE(axis);
    const std::vector<Comparison> comparisons =
        compareRuns(baseline, candidate);
    const ComparedRuns runs{&baseline, &candidate, &comparisons};
    const std::string svg = comparisonSvg(runs, "<title>");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(count(svg, "<polyline class=\"run baseline\""), 2u);
    EXPECT_EQ(count(svg, "<polyline class=\"run candidate\""), 1u);
    // The lines for pointing belong to the page alone.
    EXPECT_EQ(count(svg, "class=\"hit\""), 0u);
    EXPECT_NE(svg.find(axis), std::string::npos);
    EXPECT_NE(svg.find("data-file=\"a&amp;b.log\""), std::string::npos);
    EXPECT_NE(svg.find("&lt;title&gt;"), std::string::npos);
    EXPECT_EQ(svg.find("<title>"), std::string::npos);
    // The value axis from 0 to past 2000 MiB, one form.
    EXPECT_NE(svg.find("text-anchor=\"end\">0</text>"), std::string::npos);
    // The highest room is 2000 MiB, so the step is 500 and the top tick falls on 2000 exactly,
    // with no decimals.
    EXPECT_NE(svg.find(">2000 MiB</text>"), std::string::npos);
    EXPECT_EQ(svg.find(".0 MiB</text>"), std::string::npos);
    // Each figure's cells as the text writes them.
    const std::string text = comparisonText(comparisons, OutputFormat::table);
    for (const Comparison &comparison : comparisons) {
      const ComparisonCells cells = comparisonCells(comparison);
      SCOPED_TRACE(cells.figure);
      if (cells.compared) {
        EXPECT_NE(text.find(cells.baseline + " -> " + cells.candidate + " (" +
                            cells.change + "), " + cells.test + "; runs " +
                            cells.runs),
                  std::string::npos)
            << text;
        // Can be searched for unescaped, as the verdicts contain no character that XML would need
        // escaped.
        EXPECT_NE(svg.find(">" + cells.test + "</tspan>"), std::string::npos);
      }
    }
    const std::string page = comparisonPage(runs, "<title>");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.substr(0, 1024).find("tarquellon-read"), std::string::npos);
    // One for each run drawn: two of the baseline and one of the candidate.
    EXPECT_EQ(count(page, "class=\"hit\""), 3u);
    EXPECT_EQ(page.find("<?xml"), std::string::npos);
    // Either name will do, because the same check serves both rounds and each has a different
    // candidate.
    EXPECT_TRUE(page.find("data-file=\"c&quot;d.log\"") != std::string::npos ||
                page.find("data-file=\"e.log\"") != std::string::npos);
  }
}

}  // namespace
