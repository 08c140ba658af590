// svg_map.cc: the picture's rows of free regions by address, and the largest
// block beside them.
#include "reader/pictures/svg_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "reader/pictures/svg_map_parts.h"
#include "reader/text/figure_text.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

namespace {

// A row high enough for a size written on its regions, and the width of
// one of its characters at font-size 8, taken wide.
constexpr double kSizeTextRow = 9;
constexpr double kSizeCharWidth = 5;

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

std::string svgNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

uint64_t MapLayout::topOf(const MapRow &row) const {
  return scale.linear ? scale.top : std::min(scale.top, rowTop(row));
}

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
    text += "<text x=\"" + svgNumber((from + to) / 2) + "\" y=\"" +
            svgNumber(y + 3) +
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
    *svg += "<rect x=\"" + svgNumber(left) + "\" y=\"" + svgNumber(y) +
            "\" width=\"" + svgNumber(right - left) + "\" height=\"" +
            svgNumber(layout.rowHeight) + "\" fill=\"#1a9850\"/>\n";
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
  *svg += "<rect x=\"" + svgNumber(kMapLeft) + "\" y=\"" + svgNumber(y) +
          "\" width=\"" + svgNumber(edge - kMapLeft) + "\" height=\"" +
          svgNumber(height) + "\" fill=\"#d9d9d9\"/>\n";
  if (!atTop) {
    *svg += "<rect x=\"" + svgNumber(edge) + "\" y=\"" + svgNumber(y) +
            "\" width=\"" + svgNumber(kMapLeft + kMapWidth - edge) +
            "\" height=\"" + svgNumber(height) + "\" fill=\"url(#beyond)\"/>\n";
  }
  drawSpans(layout, row, y, svg);
  // The largest block as listed, over the green, so that it shows where
  // its neighbours were joined to it.
  if (row.largest != 0) {
    const auto [from, to] = drawnAt(scale, row.largestRegion);
    *svg += "<rect x=\"" + svgNumber(from) + "\" y=\"" + svgNumber(y) +
            "\" width=\"" + svgNumber(to - from) + "\" height=\"" +
            svgNumber(height) + "\" fill=\"#006837\"/>\n";
  }
  if (!scale.linear && height >= kSizeTextRow) {
    *svg += sizeLabels(scale, row, y + height / 2);
  }
  if (!row.whole) {
    *svg += "<rect x=\"" + svgNumber(kMapLeft - 8) + "\" y=\"" + svgNumber(y) +
            "\" width=\"6\" height=\"" + svgNumber(height) +
            "\" fill=\"#d73027\"><title>not whole</title></rect>\n";
  }
  *svg += "<rect x=\"" + svgNumber(kPanelLeft) + "\" y=\"" + svgNumber(y) +
          "\" width=\"" + svgNumber(barWidth(layout, row)) + "\" height=\"" +
          svgNumber(height) + "\" fill=\"#9ecae1\"/>\n";
}

// A row's label left of the map at y, whole as its title where it is cut.
void drawLabel(const MapRow &row, double y, double rowHeight,
               std::string *svg) {
  const std::string label = "#" + std::to_string(row.report) + " " + row.label;
  const std::string shown = labelShown(label);
  *svg += "<text x=\"" + svgNumber(kMapLeft - 12) + "\" y=\"" +
          svgNumber(y + std::min(rowHeight, 11.0)) +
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
    line += svgNumber(kPanelLeft + barWidth(layout, row)) + "," +
            svgNumber(y + layout.rowHeight / 2) + " ";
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
