// svg_map.cc: rows of free regions by address, and the largest block beside
// them.
#include "reader/pictures/svg_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "reader/text/figure_text.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

namespace {

constexpr double kTop = 70;
constexpr double kPanelGap = 30;
constexpr double kPanelWidth = 160;
constexpr double kWidth = kMapLeft + kMapWidth + kPanelGap + kPanelWidth + 20;
constexpr double kPanelLeft = kMapLeft + kMapWidth + kPanelGap;
// A row high enough for a size written on its regions, and the width of
// one of its characters at font-size 8, taken wide.
constexpr double kSizeTextRow = 9;
constexpr double kSizeCharWidth = 5;
constexpr double kFourGiB = 4294967296.0;
constexpr uint64_t kTickStep = uint64_t{256} << 20;
// The legend's two lines under the axis, four keys a line.
constexpr double kLegendTop = 40;
constexpr double kLegendLine = 16;
constexpr double kLegendColumn = kMapWidth / 4;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The label, or its first characters and U+2026 where it is longer than
// kMapLabelBytes.
std::string keptLabel(const std::string &label) {
  if (label.size() <= kMapLabelBytes) return label;
  constexpr char kCut[] = "\xE2\x80\xA6";
  const size_t room = kMapLabelBytes - (sizeof kCut - 1);
  size_t kept = 0;
  while (kept < label.size()) {
    uint32_t code = 0;
    size_t length = utf8Sequence(label, kept, &code);
    if (length == 0) length = utf8BadLength(label, kept);
    if (kept + length > room) break;
    kept += length;
  }
  std::string cut;
  cut.reserve(kept + sizeof kCut - 1);
  cut.append(label, 0, kept);
  cut += kCut;
  return cut;
}

// How wide a character is drawn at most, in hundredths of an em (whole
// numbers, so that a label that fits the room exactly is not cut by a
// rounding), in the sans-serif faces browsers take (DejaVu Sans, the
// widest of them, for the most part).
int emHundredths(uint32_t code) {
  if (code >= 0x80) return code < 0x1100 ? 80 : 100;
  if (!allowedInXml(code)) return 100;  // shown as U+FFFD
  const char c = static_cast<char>(code);
  if (std::strchr(" ',.:;|Iijl", c) != nullptr) return 35;
  if (std::strchr("!\"()-/[\\]`{}frt", c) != nullptr) return 50;
  if (std::strchr("%@MWmw", c) != nullptr) return 100;
  if (std::strchr("#&+<=>^~", c) != nullptr) return 85;
  if (c >= 'A' && c <= 'Z') return 80;
  return 65;
}

// A row's label ("#N label") as it is drawn, right-aligned left of the map:
// what fits the room there at font-size 10, about 30 characters, cut at the
// end (so that the report's number and time stay) between characters, and
// U+2026. A byte that is not UTF-8 is one character, as xmlText shows it.
std::string labelShown(const std::string &label) {
  constexpr int kRoom = static_cast<int>(kMapLeft - 14) * 10;  // at size 10
  constexpr int kCutWidth = 100;                               // U+2026's
  int width = 0;
  size_t fits = 0;  // the bytes that fit with U+2026 after them
  for (size_t at = 0; at < label.size();) {
    uint32_t code = 0;
    size_t length = utf8Sequence(label, at, &code);
    if (length == 0) {
      length = utf8BadLength(label, at);
      code = 0xFFFD;
    }
    width += emHundredths(code);
    if (width > kRoom) return label.substr(0, fits) + "\xE2\x80\xA6";
    at += length;
    if (width + kCutWidth <= kRoom) fits = at;
  }
  return label;
}

}  // namespace

// At most kMapSpans spans: the regions, neighbours joined across the
// narrowest gaps (the lowest first of equal ones) where there are more.
std::vector<Region> mapSpans(const std::vector<Region> &regions) {
  if (regions.size() <= kMapSpans) return regions;
  const size_t joins = regions.size() - kMapSpans;
  std::vector<uint64_t> gaps;
  gaps.reserve(regions.size() - 1);
  for (size_t i = 1; i < regions.size(); ++i)
    gaps.push_back(regions[i].start - regions[i - 1].end);
  const auto widestJoined =
      gaps.begin() + static_cast<std::ptrdiff_t>(joins - 1);
  std::nth_element(gaps.begin(), widestJoined, gaps.end());
  const uint64_t threshold = *widestJoined;
  // Every gap below the threshold is joined, and as many equal to it as
  // make up the count.
  size_t equalJoins =
      joins - static_cast<size_t>(std::count_if(
                  gaps.begin(), gaps.end(),
                  [threshold](uint64_t gap) { return gap < threshold; }));
  std::vector<Region> spans;
  spans.reserve(kMapSpans);
  spans.push_back(regions.front());
  for (size_t i = 1; i < regions.size(); ++i) {
    const uint64_t gap = regions[i].start - regions[i - 1].end;
    bool join = gap < threshold;
    if (gap == threshold && equalJoins > 0) {
      --equalJoins;
      join = true;
    }
    if (join) {
      spans.back().end = regions[i].end;
    } else {
      spans.push_back(regions[i]);
    }
  }
  return spans;
}

namespace {

// Where a region is drawn: from its start to its end, at least a pixel
// wide, and not past the map's right end, the top: a region too narrow for
// a pixel there takes the map's last pixel.
struct Drawn {
  double from;
  double to;
};

Drawn drawnAt(const AddressScale &scale, const Region &region) {
  const double right = kMapLeft + kMapWidth;
  Drawn drawn{scale.x(region.start), 0};
  drawn.to = std::max(drawn.from + 1, scale.x(region.end));
  if (drawn.to > right) {
    drawn.to = std::max(right, scale.x(region.end));
    drawn.from = std::min(drawn.from, drawn.to - 1);
  }
  return drawn;
}

// The top of a 32-bit process whose highest address listed is highest: it
// rounded up to 2, 3 or 4 GiB; 0 where it lies above 4 GiB.
uint64_t thirtyTwoBitTop(uint64_t highest) {
  for (const uint64_t gib : {uint64_t{2}, uint64_t{3}, uint64_t{4}}) {
    if (highest <= gib << 30) return gib << 30;
  }
  return 0;
}

// The top of a row's own space on the scale that is not linear, where the
// rows may be of processes of other tops: the highest address its report
// lists, rounded up to 2, 3 or 4 GiB where it is at most 4 GiB, as a 32-bit
// process's top is. What lies above is unknown: used, or past the top.
uint64_t rowTop(const MapRow &row) {
  const uint64_t highest = row.spans.empty() ? 0 : row.spans.back().end;
  const uint64_t top = thirtyTwoBitTop(highest);
  return top != 0 ? top : highest;
}

}  // namespace

MapBuckets mapBuckets(size_t rows) {
  return MapBuckets(rows, [](MapRow &into, MapRow &&from) {
    if (from.largest < into.largest) into = std::move(from);
  });
}

MapRow mapRow(const LogReport &report, const std::optional<LogTime> &time) {
  const Region *largest = report.largest();
  MapRow row;
  row.report = report.number;
  row.label = keptLabel(report.label);
  row.whole = report.status == ReportStatus::whole;
  row.joined = report.regions.size() > kMapSpans;
  if (largest != nullptr) {
    row.largest = largest->size();
    row.largestRegion = *largest;
  }
  row.time = time;
  // A time the line carries of its own (a container's, an arrival's) is
  // not the label's.
  row.timeInLabel = time.has_value() && !report.lineTime;
  row.spans = mapSpans(report.regions);
  if (row.joined) {
    // Both rise, and every region lies within one span.
    size_t next = 0;
    for (const Region &span : row.spans) {
      uint64_t count = 0;
      while (next < report.regions.size() &&
             report.regions[next].end <= span.end) {
        ++count;
        ++next;
      }
      row.joinedCounts.push_back(count);
    }
  }
  return row;
}

uint64_t addressTop(const MapBuckets &buckets) {
  uint64_t highest = 0;
  for (const auto &bucket : buckets.buckets()) {
    if (!bucket.item.spans.empty()) {
      highest = std::max(highest, bucket.item.spans.back().end);
    }
  }
  return thirtyTwoBitTop(highest);
}

double AddressScale::x(uint64_t address) const {
  if (linear) {
    return kMapLeft +
           kMapWidth * static_cast<double>(address) / static_cast<double>(top);
  }
  const auto after = std::upper_bound(stops.begin(), stops.end(), address);
  if (after == stops.begin()) return at.front();
  if (after == stops.end()) return at.back();
  const auto i = static_cast<size_t>(after - stops.begin());
  const double part = static_cast<double>(address - stops[i - 1]) /
                      static_cast<double>(stops[i] - stops[i - 1]);
  return at[i - 1] + part * (at[i] - at[i - 1]);
}

AddressScale addressScale(const MapBuckets &buckets) {
  AddressScale scale;
  scale.stops.push_back(0);
  for (const auto &bucket : buckets.buckets()) {
    for (const Region &span : bucket.item.spans) {
      scale.stops.push_back(span.start);
      scale.stops.push_back(span.end);
      if (static_cast<double>(span.end) > kFourGiB) scale.linear = false;
    }
  }
  std::sort(scale.stops.begin(), scale.stops.end());
  scale.stops.erase(std::unique(scale.stops.begin(), scale.stops.end()),
                    scale.stops.end());
  if (scale.linear) {
    scale.top = addressTop(buckets);
    return scale;
  }
  scale.top = scale.stops.back();
  double sum = 0;
  std::vector<double> weights;
  for (size_t i = 1; i < scale.stops.size(); ++i) {
    weights.push_back(1 + std::log2(static_cast<double>(scale.stops[i] -
                                                        scale.stops[i - 1])));
    sum += weights.back();
  }
  double x = kMapLeft;
  scale.at.push_back(x);
  for (const double weight : weights) {
    x += kMapWidth * weight / sum;
    scale.at.push_back(x);
  }
  return scale;
}

namespace {

// On the scale that is not linear a region's width does not tell its
// size: each region is written its size where the text fits in it, and the
// largest block always, over the row's middle at y.
std::string sizeLabels(const AddressScale &scale, const MapRow &row, double y) {
  std::string text;
  const auto label = [&](const Region &region, bool always) {
    const auto [from, to] = drawnAt(scale, region);
    const std::string size = sizeText(region.size());
    const double width = kSizeCharWidth * static_cast<double>(size.size());
    const bool fits = to - from >= width + 4;
    if (!fits && !always) return;
    text += "<text x=\"" + number((from + to) / 2) + "\" y=\"" + number(y + 3) +
            "\" font-size=\"8\" text-anchor=\"middle\" fill=\"" +
            (fits ? "#ffffff"
                  : "#000000\" stroke=\"#ffffff\" "
                    "stroke-width=\"2\" paint-order=\"stroke") +
            "\">" + size + "</text>\n";
  };
  for (const Region &span : row.spans) {
    const bool largest = row.largest != 0 &&
                         span.start == row.largestRegion.start &&
                         span.end == row.largestRegion.end;
    if (!largest) label(span, false);
  }
  if (row.largest != 0) label(row.largestRegion, true);
  return text;
}

// How the rows are laid out: each row's height, where they end, the scale
// across them and the largest block of any, the panel's full width.
struct MapLayout {
  AddressScale scale;
  double rowHeight = 0;
  double bottom = 0;
  double height = 0;
  uint64_t highest = 0;
  // Where a row's own space ends: the top, on the linear scale.
  uint64_t topOf(const MapRow &row) const {
    return scale.linear ? scale.top : std::min(scale.top, rowTop(row));
  }
};

MapLayout mapLayout(const MapBuckets &buckets) {
  const auto &rows = buckets.buckets();
  const size_t count = rows.empty() ? 1 : rows.size();
  MapLayout layout;
  layout.rowHeight = std::clamp(800.0 / static_cast<double>(count), 3.0, 16.0);
  layout.bottom = kTop + layout.rowHeight * static_cast<double>(count);
  layout.height = layout.bottom + kLegendTop + kLegendLine + 16;
  layout.scale = addressScale(buckets);
  for (const auto &bucket : rows) {
    layout.highest = std::max(layout.highest, bucket.item.largest);
  }
  return layout;
}

// The line over the map: how its addresses are laid out, and what a row
// shows where that is not plain.
std::string scaleNote(const MapBuckets &buckets, const AddressScale &scale,
                      bool beyond) {
  const auto &rows = buckets.buckets();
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
    size_t end = note.find(". ", from);
    end = end == std::string::npos ? note.size() : end + 1;
    const std::string sentence = note.substr(from, end - from);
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

// The document's opening: its size, the title, the hatch where a row draws
// it, the note on the scale and the panel's heading.
void drawHead(const MapBuckets &buckets, const MapLayout &layout,
              const std::string &title, std::string *svg) {
  const auto &rows = buckets.buckets();
  *svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(kWidth) + "\" height=\"" + number(layout.height) +
      "\" viewBox=\"0 0 " + number(kWidth) + " " + number(layout.height) +
      "\" font-family=\"sans-serif\" shape-rendering=\"crispEdges\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  *svg += "<text x=\"10\" y=\"22\" font-size=\"16\">Free address space: " +
          xmlText(title) + "</text>\n";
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
  double y = lines.size() == 1 ? 42 : 38;
  for (const std::string &line : lines) {
    *svg += "<text class=\"note\" x=\"10\" y=\"" + number(y) +
            "\" font-size=\"11\">" + xmlText(line) + "</text>\n";
    y += 13;
  }
  *svg += "<text x=\"" + number(kPanelLeft) + "\" y=\"50\" font-size=\"11\">" +
          "Largest block</text>\n<text x=\"" + number(kPanelLeft) +
          "\" y=\"63\" font-size=\"11\">to " + sizeText(layout.highest) +
          "</text>\n";
}

// A row's spans at y. A span joins the rect before it where no whole pixel
// (kMapLeft is a whole one) lies between them: a row draws at most a rect
// for every two pixels. Spans rise, so the later one ends the rect.
void drawSpans(const MapLayout &layout, const MapRow &row, double y,
               std::string *svg) {
  bool pending = false;
  double left = 0;
  double right = 0;
  const auto draw = [&] {
    if (!pending) return;
    *svg += "<rect x=\"" + number(left) + "\" y=\"" + number(y) +
            "\" width=\"" + number(right - left) + "\" height=\"" +
            number(layout.rowHeight) + "\" fill=\"#1a9850\"/>\n";
  };
  for (const Region &span : row.spans) {
    const auto [from, to] = drawnAt(layout.scale, span);
    if (pending && std::floor(from) <= std::ceil(right)) {
      right = to;
      continue;
    }
    draw();
    pending = true;
    left = from;
    right = to;
  }
  draw();
}

// A row's bar in the panel: its largest block against the largest of any.
double barWidth(const MapLayout &layout, const MapRow &row) {
  return layout.highest == 0 ? 0
                             : kPanelWidth * static_cast<double>(row.largest) /
                                   static_cast<double>(layout.highest);
}

// A row at y: its space, its spans, its largest block, the not-whole mark
// and its bar; all but its label.
void drawRow(const MapLayout &layout, const MapRow &row, double y,
             std::string *svg) {
  const AddressScale &scale = layout.scale;
  const double height = layout.rowHeight;
  // Grey up to the row's top, hatched past it.
  const bool atTop = layout.topOf(row) == scale.top;
  const double edge = atTop ? kMapLeft + kMapWidth : scale.x(layout.topOf(row));
  *svg += "<rect x=\"" + number(kMapLeft) + "\" y=\"" + number(y) +
          "\" width=\"" + number(edge - kMapLeft) + "\" height=\"" +
          number(height) + "\" fill=\"#d9d9d9\"/>\n";
  if (!atTop) {
    *svg += "<rect x=\"" + number(edge) + "\" y=\"" + number(y) +
            "\" width=\"" + number(kMapLeft + kMapWidth - edge) +
            "\" height=\"" + number(height) + "\" fill=\"url(#beyond)\"/>\n";
  }
  drawSpans(layout, row, y, svg);
  // The largest block as listed, over the green, so that it shows where
  // its neighbours were joined to it.
  if (row.largest != 0) {
    const auto [from, to] = drawnAt(scale, row.largestRegion);
    *svg += "<rect x=\"" + number(from) + "\" y=\"" + number(y) +
            "\" width=\"" + number(to - from) + "\" height=\"" +
            number(height) + "\" fill=\"#006837\"/>\n";
  }
  if (!scale.linear && height >= kSizeTextRow) {
    *svg += sizeLabels(scale, row, y + height / 2);
  }
  if (!row.whole) {
    *svg += "<rect x=\"" + number(kMapLeft - 8) + "\" y=\"" + number(y) +
            "\" width=\"6\" height=\"" + number(height) +
            "\" fill=\"#d73027\"><title>not whole</title></rect>\n";
  }
  *svg += "<rect x=\"" + number(kPanelLeft) + "\" y=\"" + number(y) +
          "\" width=\"" + number(barWidth(layout, row)) + "\" height=\"" +
          number(height) + "\" fill=\"#9ecae1\"/>\n";
}

// A row's label left of the map at y, whole as its title where it is cut.
void drawLabel(const MapRow &row, double y, double rowHeight,
               std::string *svg) {
  const std::string label = "#" + std::to_string(row.report) + " " + row.label;
  const std::string shown = labelShown(label);
  *svg += "<text x=\"" + number(kMapLeft - 12) + "\" y=\"" +
          number(y + std::min(rowHeight, 11.0)) +
          "\" font-size=\"10\" text-anchor=\"end\">";
  if (shown != label) *svg += "<title>" + xmlText(label) + "</title>";
  *svg += xmlText(shown) + "</text>\n";
}

// Every row, a label where it does not crowd the one above, and the line
// through the ends of their bars.
void drawRows(const MapBuckets &buckets, const MapLayout &layout,
              std::string *svg) {
  const auto &rows = buckets.buckets();
  std::string line;
  double lastLabel = -100;
  for (size_t i = 0; i < rows.size(); ++i) {
    const MapRow &row = rows[i].item;
    const double y = kTop + layout.rowHeight * static_cast<double>(i);
    drawRow(layout, row, y, svg);
    line += number(kPanelLeft + barWidth(layout, row)) + "," +
            number(y + layout.rowHeight / 2) + " ";
    if (y - lastLabel >= 12) {
      lastLabel = y;
      drawLabel(row, y, layout.rowHeight, svg);
    }
  }
  if (!rows.empty()) {
    *svg += "<polyline points=\"" + line +
            "\" fill=\"none\" stroke=\"#08519c\" stroke-width=\"1.5\" "
            "shape-rendering=\"geometricPrecision\"/>\n";
  }
}

// Under the map, a tick every 256 MiB on the linear scale, and the
// addresses where they do not crowd one another (on the other scale, a
// stretch's end where it does not).
void drawAxis(const MapLayout &layout, std::string *svg) {
  const AddressScale &scale = layout.scale;
  const double axis = layout.bottom + 14;
  std::vector<uint64_t> ticks;
  if (scale.linear) {
    for (uint64_t tick = 0; tick <= scale.top; tick += kTickStep)
      ticks.push_back(tick);
  } else {
    ticks = scale.stops;
  }
  std::string marks;
  double lastTick = -1000;
  for (const uint64_t tick : ticks) {
    const double x = scale.x(tick);
    const bool labelled = x - lastTick >= 95;
    if (scale.linear || labelled) {
      marks += "M" + number(x) + "," + number(layout.bottom) + "v4";
    }
    if (!labelled) continue;
    lastTick = x;
    *svg += "<text x=\"" + number(x) + "\" y=\"" + number(axis) +
            "\" font-size=\"9\" text-anchor=\"middle\">" + addressText(tick) +
            "</text>\n";
  }
  *svg += "<path d=\"" + marks + "\" stroke=\"#000000\"/>\n";
}

// The legend under the axis: each colour, and the hatch, that the picture
// above (*svg) draws, and no other. Each key is a swatch as the picture
// draws it, and its words.
void drawLegend(double bottom, std::string *svg) {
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
    const double x = kMapLeft + kLegendColumn * static_cast<double>(i % 4);
    const double y =
        bottom + kLegendTop + kLegendLine * static_cast<double>(i / 4);
    const auto &[paint, words] = keys[i];
    if (paint.rfind("stroke", 0) == 0) {
      *svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(y - 4) +
              "\" x2=\"" + number(x + 12) + "\" y2=\"" + number(y - 4) + "\" " +
              paint + " stroke-width=\"1.5\"/>\n";
    } else {
      *svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 9) +
              "\" width=\"12.00\" height=\"10.00\" " + paint + "/>\n";
    }
    *svg += "<text x=\"" + number(x + 18) + "\" y=\"" + number(y) + "\">" +
            words + "</text>\n";
  }
  *svg += "</g>\n";
}

}  // namespace

std::string renderMap(const MapBuckets &buckets, const std::string &title) {
  const MapLayout layout = mapLayout(buckets);
  std::string svg;
  drawHead(buckets, layout, title, &svg);
  drawRows(buckets, layout, &svg);
  drawAxis(layout, &svg);
  drawLegend(layout.bottom, &svg);
  svg += "</svg>\n";
  return svg;
}
