// comparison_picture.cc: the runs' lines on one pair of axes, and the
// medians under them, as SVG; the page wraps the same drawing.
#include "reader/runs/comparison_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "reader/text/text_escape.h"

namespace {

// Draws the runs of both sides as lines in one SVG string, either alone or inside an HTML page.
// Both public functions go through drawing, which works in a fixed order: it settles one
// horizontal axis for all runs, finds the largest values, rounds the scales to ticks, and only
// then turns points into pixels, since the pixel scales depend on the last ticks. The medians come
// from comparisonCells, as rows of text in the picture and as a table on the page. Titles, file
// names and cells pass through xmlText before they join the markup.
constexpr double kMiB = 1048576;
// Sizes in SVG units. The plot box is 800 wide and 280 high, and y grows downwards, so kBottom is
// greater than kTop.
constexpr int kWidth = 900;
constexpr int kLeft = 80;
constexpr int kRight = 880;
constexpr int kTop = 56;
constexpr int kBottom = 336;
// The 64 leaves space for what is written between the box and the table head: tick labels at 352,
// the axis caption at 370 and the table's title at 378, with the head at 400.
constexpr int kTableTop = kBottom + 64;
constexpr int kTableRow = 18;

struct Tick {
  double value;
  std::string text;
};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The value axis from 0: ticks at 1, 2 or 5 times a power of ten of the
// unit the top is written in, all written in that unit with the decimals
// the step needs, 0 as 0.
std::vector<Tick> roomTicks(double high) {
  // The top value picks the unit for the whole axis: MiB below 10000 MiB, GiB below 1 TiB, and TiB
  // from there.
  const double unit = high < 10000 * kMiB         ? kMiB
                      : high < 1024 * 1024 * kMiB ? 1024 * kMiB
                                                  : 1024 * 1024 * kMiB;
  const char *name = unit == kMiB          ? " MiB"
                     : unit == 1024 * kMiB ? " GiB"
                                           : " TiB";
  double step = unit == kMiB ? kMiB : unit / 100;
  // Steps go 1, 2, 5, 10, 20 and so on until five of them reach the top. For 2000 MiB, 200 is too
  // small as 5 * 200 is 1000, so the step becomes 500.
  for (double power = step, i = 0; step * 5 < high;) {
    step = (i == 0 ? 1 : i == 1 ? 2 : 5) * power;
    if (++i == 3) {
      i = 0;
      power *= 10;
    }
  }
  // Finds the fewest decimals, up to 3, that write the step exactly: 0.5 TiB needs one, so the
  // labels read 0.5, 1.0, 1.5. The tolerance takes up the rounding in a step built from unit /
  // 100.
  int decimals = 0;
  while (decimals < 3) {
    const double scaled = step / unit * std::pow(10, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6) break;
    ++decimals;
  }
  std::vector<Tick> ticks;
  // Rounding up puts the last tick at or above the top value, which keeps the lines inside the
  // box: 2100 MiB in steps of 500 gives 5 ticks above 0, up to 2500. At least one is made, so the
  // scale is not zero high.
  const int count = std::max(1, static_cast<int>(std::ceil(high / step)));
  for (int k = 0; k <= count; ++k) {
    char text[64] = "0";
    if (k > 0) {
      std::snprintf(text, sizeof text, "%.*f%s", decimals, k * step / unit,
                    name);
    }
    ticks.push_back(Tick{k * step, text});
  }
  return ticks;
}

std::string durationText(double seconds) {
  // Rounds to whole seconds first, so anything under half a second is written as 0.
  const int64_t whole = static_cast<int64_t>(std::llround(seconds));
  if (whole == 0) return "0";
  const int64_t days = whole / 86400;
  const int64_t hours = whole % 86400 / 3600;
  const int64_t minutes = whole % 3600 / 60;
  const int64_t rest = whole % 60;
  std::string text;
  const auto part = [&text](int64_t count, const char *unit) {
    // Parts that are zero are left out: 5400 seconds is "1 h 30 min" and 86400 is "1 d".
    if (count == 0) return;
    if (!text.empty()) text += ' ';
    text += std::to_string(count) + " " + unit;
  };
  part(days, "d");
  part(hours, "h");
  part(minutes, "min");
  part(rest, "s");
  return text;
}

// The time or report axis from 0 to high: round steps, at most 8 ticks.
std::vector<Tick> runTicks(double high, bool timed) {
  double step = 1;
  if (timed) {
    for (const double each :
         {1.0,     2.0,     5.0,     10.0,    15.0,     30.0,    60.0,
          120.0,   300.0,   600.0,   900.0,   1800.0,   3600.0,  7200.0,
          10800.0, 21600.0, 43200.0, 86400.0, 172800.0, 604800.0}) {
      // Set before the test, so that the last step, a week, stays when none is large enough. For
      // 240 seconds the search stops at 30, as 240 / 30 is 8.
      step = each;
      if (high / each <= 8) break;
    }
  } else {
    // The same 1, 2, 5 series as the value axis, starting at 1 so that steps stay whole numbers of
    // reports. For 40 it stops at 5.
    for (double power = 1, i = 0; high / step > 8;) {
      step = (i == 0 ? 1 : i == 1 ? 2 : 5) * power;
      if (++i == 3) {
        i = 0;
        power *= 10;
      }
    }
  }
  std::vector<Tick> ticks;
  // These ticks stop at the high value and may end short of it, unlike those of roomTicks. The
  // small allowance keeps a last tick that falls on the end.
  for (double at = 0; at <= high + 1e-9; at += step) {
    ticks.push_back(Tick{at, timed ? durationText(at)
                                   : std::to_string(static_cast<int64_t>(at))});
  }
  return ticks;
}

double xOf(const CurvePoint &point, bool timed) {
  // Reports are numbered from 1, so taking one off starts each run at 0, as its seconds do.
  return timed ? point.seconds : static_cast<double>(point.index - 1);
}

// The drawing, with each line's file for pointing at where hover is true.
std::string drawing(const ComparedRuns &runs, const std::string &title,
                    bool hover, bool medians) {
  // One run without times moves every run to the report axis, since seconds and reports can't
  // share a scale.
  bool timed = true;
  double xHigh = 0;
  // Starting at 1 MiB gives the value axis some height even when each room is 0.
  double yHigh = kMiB;
  size_t baselineLines = 0;
  size_t candidateLines = 0;
  for (const auto *side : {runs.baseline, runs.candidate}) {
    for (const RunFigures &run : *side) {
      // A run without reports has no line, so it neither counts in the legend nor has a say in the
      // axis.
      if (run.reports == 0) continue;
      timed = timed && run.curve.timed;
      (side == runs.baseline ? baselineLines : candidateLines) += 1;
    }
  }
  // A second pass, because xOf needs the final value of timed, which is known only after each run
  // has been looked at.
  for (const auto *side : {runs.baseline, runs.candidate}) {
    for (const RunFigures &run : *side) {
      for (const CurvePoint &point : run.curve.all()) {
        xHigh = std::max(xHigh, xOf(point, timed));
        yHigh = std::max(yHigh, static_cast<double>(point.room));
      }
    }
  }
  // When no run has more than one report each x is 0, and px would divide by zero.
  if (xHigh <= 0) xHigh = 1;
  const std::vector<Tick> yTicks = roomTicks(yHigh);
  const std::vector<Tick> xTicks = runTicks(xHigh, timed);
  const double yTop = yTicks.back().value;
  // The last tick can lie below the longest run, so the larger of the two sets the scale.
  const double xTop = std::max(xHigh, xTicks.back().value);
  const auto px = [xTop](double x) {
    return kLeft + x / xTop * (kRight - kLeft);
  };
  // Subtracts from the bottom because y grows downwards: with a top of 2000 MiB, 1000 MiB lands at
  // 336 - 140, or 196.
  const auto py = [yTop](double y) {
    return kBottom - y / yTop * (kBottom - kTop);
  };
  // The comparisons may be null, which draws no table; both lists of runs are read without a check
  // and must be set.
  const size_t shownComparisons =
      medians && runs.comparisons != nullptr ? runs.comparisons->size() : 0;
  // One row for the head and one a comparison: three comparisons give 400 + 18 * 4 + 8, or 480.
  const int height =
      medians
          ? kTableTop + kTableRow * static_cast<int>(shownComparisons + 1) + 8
          : kBottom + 48;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(kWidth) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(kWidth) + " " + std::to_string(height) +
                    "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<text x=\"10\" y=\"20\" font-size=\"14\">Room left to map: " +
         xmlText(title) + "</text>\n";
  out += "<text x=\"10\" y=\"40\" id=\"sides\"><tspan fill=\"" +
         std::string(kBaselineColour) + "\">\u2014 the baseline's " +
         std::to_string(baselineLines) + " runs</tspan>  <tspan fill=\"" +
         kCandidateColour + "\">\u2014 the candidate's " +
         std::to_string(candidateLines) + " runs</tspan></text>\n";
  out += "<rect x=\"" + std::to_string(kLeft) + "\" y=\"" +
         std::to_string(kTop) + "\" width=\"" + std::to_string(kRight - kLeft) +
         "\" height=\"" + std::to_string(kBottom - kTop) +
         "\" fill=\"none\" stroke=\"#bbbbbb\"/>\n";
  for (const Tick &tick : yTicks) {
    // The label is moved down by 4 because y places the text's baseline, not its middle.
    out += "<text class=\"room-tick\" x=\"" + std::to_string(kLeft - 6) +
           "\" y=\"" + number(py(tick.value) + 4) + "\" text-anchor=\"end\">" +
           tick.text + "</text>\n";
  }
  for (const Tick &tick : xTicks) {
    out += "<text class=\"run-tick\" x=\"" + number(px(tick.value)) +
           "\" y=\"" + std::to_string(kBottom + 16) +
           "\" text-anchor=\"middle\">" + tick.text + "</text>\n";
  }
  out += "<text x=\"" + std::to_string(kRight) + "\" y=\"" +
         std::to_string(kBottom + 34) + "\" text-anchor=\"end\">" +
         (timed ? "time from each run's first report"
                : "reports from each run's first") +
         "</text>\n";
  // The baseline's first, under the candidate's.
  for (const auto *side : {runs.baseline, runs.candidate}) {
    const bool baseline = side == runs.baseline;
    for (const RunFigures &run : *side) {
      const std::vector<CurvePoint> points = run.curve.all();
      if (points.empty()) continue;
      std::string at;
      for (const CurvePoint &point : points) {
        if (!at.empty()) at += ' ';
        at += number(px(xOf(point, timed))) + "," +
              number(py(static_cast<double>(point.room)));
      }
      // A run of one report is a dot: a line of no length draws nothing.
      if (points.size() == 1) {
        // Adds a second point one unit to the right, which gives the stroke a length.
        at += ' ' + number(px(xOf(points[0], timed)) + 1) + "," +
              number(py(static_cast<double>(points[0].room)));
      }
      const std::string file = xmlText(run.file);
      out += std::string("<polyline class=\"run ") +
             (baseline ? "baseline" : "candidate") + "\" data-file=\"" + file +
             "\" fill=\"none\" stroke=\"" +
             (baseline ? kBaselineColour : kCandidateColour) +
             "\" stroke-width=\"1.5\" points=\"" + at + "\"/>\n";
      // An unseen line, 9 wide, over the visible one of 1.5, so that pointing near a run is
      // enough. It carries the same file name, and its pointer-events setting makes the stroke
      // react although it is transparent.
      if (hover) {
        out += "<polyline class=\"hit\" data-file=\"" + file +
               "\" fill=\"none\" stroke=\"#000000\" stroke-opacity=\"0\" "
               "stroke-width=\"9\" pointer-events=\"stroke\" points=\"" +
               at + "\"/>\n";
      }
    }
  }
  if (shownComparisons > 0) {
    // The positions, the heads and the texts below are matched by index, so a new column must go
    // into all three and into both loop limits.
    static const int kColumns[] = {10, 140, 280, 420, 510, 700};
    static const char *const kHeads[] = {"figure", "baseline", "candidate",
                                         "change", "test",     "runs"};
    std::string head = "<text class=\"medians-head\" y=\"" +
                       std::to_string(kTableTop) + "\" font-weight=\"bold\">";
    for (size_t i = 0; i < 6; ++i) {
      head += "<tspan x=\"" + std::to_string(kColumns[i]) + "\">" + kHeads[i] +
              "</tspan>";
    }
    out += "<text x=\"10\" y=\"" + std::to_string(kTableTop - 22) +
           "\">Medians over the runs</text>\n";
    out += head + "</text>\n";
    int y = kTableTop;
    for (const Comparison &comparison : *runs.comparisons) {
      // Moved on before the row is written, as y starts at the head's own line.
      y += kTableRow;
      const ComparisonCells cells = comparisonCells(comparison);
      // Where a side has no run the cells between figure and runs are empty, so the note stands in
      // the baseline's column.
      const std::string texts[] = {
          cells.figure,
          cells.compared ? cells.baseline : "no run to compare",
          cells.candidate,
          cells.change,
          cells.test,
          cells.runs};
      out += "<text class=\"medians\" y=\"" + std::to_string(y) + "\">";
      for (size_t i = 0; i < 6; ++i) {
        out += "<tspan x=\"" + std::to_string(kColumns[i]) + "\">" +
               xmlText(texts[i]) + "</tspan>";
      }
      out += "</text>\n";
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace

std::string comparisonSvg(const ComparedRuns &runs, const std::string &title) {
  // The XML declaration has to be the first thing in a picture that is its own document; the page
  // embeds the drawing without it.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         drawing(runs, title, /*hover=*/false, /*medians=*/true);
}

std::string comparisonPage(const ComparedRuns &runs, const std::string &title) {
  // Styles and script are written into the page, and its content policy allows only inline ones,
  // so anything loaded from elsewhere would be blocked.
  std::string page =
      "<!DOCTYPE html>\n"
      "<!-- tarquellon-read --baseline --html: the candidate's runs against "
      "the baseline's. Nothing on the page is fetched. -->\n"
      "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'\">\n"
      "<title>Room left to map: " +
      xmlText(title) +
      "</title>\n<style>\n"
      "  body { font: 13px sans-serif; margin: 16px; color: #222; "
      "background: #fff; }\n"
      "  #medians td, #medians th { padding: 1px 14px 1px 0; text-align: "
      "left; }\n"
      "  #medians td { font-family: monospace; }\n"
      "  #tip { position: fixed; display: none; pointer-events: none; "
      "background: #fffbe6; border: 1px solid #999; padding: 4px 6px; font: "
      "12px monospace; white-space: pre; }\n"
      "</style>\n</head>\n<body>\n";
  // Asks for the wide pointer lines, and for no medians, as the page writes its own table below.
  page += drawing(runs, title, /*hover=*/true, /*medians=*/false);
  page +=
      "<h2>Medians over the runs</h2>\n<table id=\"medians\">\n"
      "<tr><th>figure</th><th>baseline</th><th>candidate</th>"
      "<th>change</th><th>test</th><th>runs</th></tr>\n";
  if (runs.comparisons != nullptr) {
    for (const Comparison &comparison : *runs.comparisons) {
      const ComparisonCells cells = comparisonCells(comparison);
      page += "<tr><td>" + xmlText(cells.figure) + "</td>";
      if (cells.compared) {
        for (const std::string *cell :
             {&cells.baseline, &cells.candidate, &cells.change, &cells.test}) {
          page += "<td>" + xmlText(*cell) + "</td>";
        }
      } else {
        // Spans baseline, candidate, change and test, which keeps the runs under their own head.
        page += "<td colspan=\"4\">no run to compare</td>";
      }
      page += "<td>" + xmlText(cells.runs) + "</td></tr>\n";
    }
  }
  // The script looks for data-file on whatever is under the pointer and hides the tip where there
  // is none. It sets the name with textContent, so a name with markup in it shows as plain
  // characters.
  page +=
      "</table>\n<div id=\"tip\"></div>\n<script>\n"
      "// Pointing at a run's line names its file.\n"
      "(function () {\n"
      "  'use strict';\n"
      "  const tip = document.getElementById('tip');\n"
      "  document.addEventListener('mousemove', function (event) {\n"
      "    const file = event.target.getAttribute &&\n"
      "        event.target.getAttribute('data-file');\n"
      "    if (!file) {\n"
      "      tip.style.display = 'none';\n"
      "      return;\n"
      "    }\n"
      "    tip.textContent = file;\n"
      "    tip.style.display = 'block';\n"
      "    tip.style.left = (event.clientX + 14) + 'px';\n"
      "    tip.style.top = (event.clientY + 14) + 'px';\n"
      "  });\n"
      "})();\n"
      "</script>\n</body>\n</html>\n";
  return page;
}
