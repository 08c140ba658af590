// svg_map_frame.cc: what the picture draws around its rows: the head with
// the note on the scale, the axis of addresses and the legend.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "reader/pictures/svg_map_parts.h"
#include "reader/text/figure_text.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

namespace {

// Appends to one SVG string what surrounds the rows. drawHead opens the svg element and so comes
// first, with a note put together by scaleNote and broken into lines by noteLines. drawAxis and
// drawLegend place themselves below the layout's bottom. drawLegend searches the text written so
// far to choose its keys, so it has to run after the rows are drawn; closing the element is left
// to the caller.
constexpr uint64_t kTickStep = uint64_t{256} << 20;
constexpr double kLegendColumn = kMapWidth / 4;

// The line over the map: how its addresses are laid out, and what a row
// shows where that is not plain.
std::string scaleNote(const MapBuckets &buckets, const AddressScale &scale,
                      bool beyond) {
  const auto &rows = buckets.buckets();
  // The linear top is 2, 3 or 4 GiB, so the shift by 30 gives a whole number.
  std::string note =
      scale.linear
          ? "Address scale: linear, 0 to " + std::to_string(scale.top >> 30) +
                " GiB."
          : "Address scale: not linear. Each stretch between region ends is as "
            "wide as the logarithm of its length, so that every region shows.";
  if (beyond) {
    note +=
        " A report's top: the highest address it lists, rounded up to 2, 3 "
        "or 4 GiB where that is at most 4 GiB.";
  }
  const bool joined =
      std::any_of(rows.begin(), rows.end(),
                  [](const auto &bucket) { return bucket.item.joined; });
  if (joined) {
    note += " A report of more than " + std::to_string(kMapSpans) +
            " regions shows them joined across the narrowest gaps.";
  }
  if (buckets.span() > 1) {
    note += " Each row: the report with the smallest largest block of " +
            std::to_string(buckets.span()) + ".";
  }
  return note;
}

// The note's sentences in lines of at most kNoteCharacters, what fits left
// of the panel at 11 pixels (at most three: the note has four sentences,
// none longer than a line).
constexpr size_t kNoteCharacters = 200;
std::vector<std::string> noteLines(const std::string &note) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < note.size()) {
    // A sentence ends at a full stop followed by a space, and the stop stays with it. In "Ab. Cd."
    // the first find gives 2, so end is 3 and from moves on to 4, past the space; the second finds
    // nothing and takes the rest.
    size_t end = note.find(". ", from);
    end = end == std::string::npos ? note.size() : end + 1;
    const std::string sentence = note.substr(from, end - from);
    // The 1 counts the space put between two sentences. A sentence is never split: one that does
    // not fit starts a line of its own, whatever its length.
    if (!lines.empty() &&
        lines.back().size() + 1 + sentence.size() <= kNoteCharacters) {
      lines.back() += " " + sentence;
    } else {
      lines.push_back(sentence);
    }
    from = end < note.size() ? end + 1 : end;
  }
  return lines;
}

}  // namespace

void drawHead(const MapBuckets &buckets, const MapLayout &layout,
              const std::string &title, std::string *svg) {
  const auto &rows = buckets.buckets();
  *svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      svgNumber(kWidth) + "\" height=\"" + svgNumber(layout.height) +
      "\" viewBox=\"0 0 " + svgNumber(kWidth) + " " + svgNumber(layout.height) +
      "\" font-family=\"sans-serif\" shape-rendering=\"crispEdges\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  *svg += "<text x=\"10\" y=\"22\" font-size=\"16\">Free address space: " +
          xmlText(title) + "</text>\n";
  // topOf gives the scale's own top to every row of a linear scale, so the hatch and its sentence
  // can appear only on the other one.
  const bool beyond =
      std::any_of(rows.begin(), rows.end(), [&](const auto &bucket) {
        return layout.topOf(bucket.item) < layout.scale.top;
      });
  if (beyond) {
    *svg +=
        "<defs><pattern id=\"beyond\" width=\"6\" height=\"6\" "
        "patternUnits=\"userSpaceOnUse\"><rect width=\"6\" height=\"6\" "
        "fill=\"#ffffff\"/><path d=\"M0,6L6,0M-1,1L1,-1M5,7L7,5\" "
        "stroke=\"#bdbdbd\"/></pattern></defs>\n";
  }
  // The note in lines that end short of the panel's heading, a sentence
  // or more each: one at 42, else from 38, 13 apart, above the map.
  const std::vector<std::string> lines =
      noteLines(scaleNote(buckets, layout.scale, beyond));
  // Three lines stand at 38, 51 and 64, the last still above the rows, which begin at kTop, 70.
  double y = lines.size() == 1 ? 42 : 38;
  for (const std::string &line : lines) {
    *svg += "<text class=\"note\" x=\"10\" y=\"" + svgNumber(y) +
            "\" font-size=\"11\">" + xmlText(line) + "</text>\n";
    y += 13;
  }
  *svg += "<text x=\"" + svgNumber(kPanelLeft) +
          "\" y=\"50\" font-size=\"11\">" + "Largest block</text>\n<text x=\"" +
          svgNumber(kPanelLeft) + "\" y=\"63\" font-size=\"11\">to " +
          sizeText(layout.highest) + "</text>\n";
}

void drawAxis(const MapLayout &layout, std::string *svg) {
  const AddressScale &scale = layout.scale;
  const double axis = layout.bottom + 14;
  std::vector<uint64_t> ticks;
  if (scale.linear) {
    // The top is a multiple of the step, so the inclusive bound puts the last tick on it: 2 GiB
    // gives 9 ticks, from 0 to 0x80000000.
    for (uint64_t tick = 0; tick <= scale.top; tick += kTickStep)
      ticks.push_back(tick);
  } else {
    ticks = scale.stops;
  }
  std::string marks;
  double lastTick = -1000;
  for (const uint64_t tick : ticks) {
    const double x = scale.x(tick);
    // Measured from the last labelled tick, not from the last one drawn. At 4 GiB ticks are 64
    // pixels apart: the second is too near, the third at 128 is labelled. lastTick starts far to
    // the left so that the first tick gets its label.
    const bool labelled = x - lastTick >= 95;
    if (scale.linear || labelled) {
      marks += "M" + svgNumber(x) + "," + svgNumber(layout.bottom) + "v4";
    }
    if (!labelled) continue;
    lastTick = x;
    *svg += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(axis) +
            "\" font-size=\"9\" text-anchor=\"middle\">" + addressText(tick) +
            "</text>\n";
  }
  *svg += "<path d=\"" + marks + "\" stroke=\"#000000\"/>\n";
}

void drawLegend(double bottom, std::string *svg) {
  // Each paint must match, character for character, the attribute the drawing code writes, because
  // the search below is for that text. A colour changed in one place alone loses its key.
  const std::pair<const char *, const char *> kKeys[] = {
      {"fill=\"#1a9850\"", "free region over 16 MiB"},
      {"fill=\"#006837\"", "the report's largest block"},
      {"fill=\"#d9d9d9\"", "used, or free under 16 MiB"},
      {"fill=\"url(#beyond)\"", "unknown: past the report's top, or used"},
      {"fill=\"#d73027\"", "report not whole"},
      {"fill=\"#9ecae1\"", "largest block, beside its row"},
      {"stroke=\"#08519c\"", "largest block, report to report"}};
  std::vector<std::pair<std::string, const char *>> keys;
  for (const auto &[paint, words] : kKeys) {
    if (svg->find(paint) != std::string::npos) keys.emplace_back(paint, words);
  }
  *svg += "<g id=\"legend\" font-size=\"10\">\n";
  for (size_t i = 0; i < keys.size(); ++i) {
    // Key 5 falls in column 1 of the second line: x is 200 + 256 and y is 16 below the first line.
    const double x = kMapLeft + kLegendColumn * static_cast<double>(i % 4);
    const double y =
        bottom + kLegendTop + kLegendLine * static_cast<double>(i / 4);
    const auto &[paint, words] = keys[i];
    if (paint.rfind("stroke", 0) == 0) {
      *svg += "<line x1=\"" + svgNumber(x) + "\" y1=\"" + svgNumber(y - 4) +
              "\" x2=\"" + svgNumber(x + 12) + "\" y2=\"" + svgNumber(y - 4) +
              "\" " + paint + " stroke-width=\"1.5\"/>\n";
    } else {
      *svg += "<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y - 9) +
              "\" width=\"12.00\" height=\"10.00\" " + paint + "/>\n";
    }
    *svg += "<text x=\"" + svgNumber(x + 18) + "\" y=\"" + svgNumber(y) +
            "\">" + words + "</text>\n";
  }
  *svg += "</g>\n";
}
