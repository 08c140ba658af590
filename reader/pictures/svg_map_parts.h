// svg_map_parts.h: the layout of the picture, shared by the code that
// draws its rows (svg_map.cc) and the code that draws around them
// (svg_map_frame.cc).
#ifndef TARQUELLON_READER_PICTURES_SVG_MAP_PARTS_H_
#define TARQUELLON_READER_PICTURES_SVG_MAP_PARTS_H_

#include <cstdint>
#include <string>

#include "reader/pictures/map_rows.h"
#include "reader/pictures/map_scale.h"

constexpr double kTop = 70;
constexpr double kPanelGap = 30;
constexpr double kPanelWidth = 160;
constexpr double kWidth = kMapLeft + kMapWidth + kPanelGap + kPanelWidth + 20;
constexpr double kPanelLeft = kMapLeft + kMapWidth + kPanelGap;
// The legend's two lines under the axis, four keys a line.
constexpr double kLegendTop = 40;
constexpr double kLegendLine = 16;

// A coordinate as the document writes it.
std::string svgNumber(double value);

// How the rows are laid out: each row's height, where they end, the scale
// across them and the largest block of any, the panel's full width.
struct MapLayout {
  AddressScale scale;
  double rowHeight = 0;
  double bottom = 0;
  double height = 0;
  uint64_t highest = 0;
  // Where a row's own space ends: the top, on the linear scale.
  uint64_t topOf(const MapRow &row) const;
};

MapLayout mapLayout(const MapBuckets &buckets);

// The document's opening: its size, the title, the hatch where a row draws
// it, the note on the scale and the panel's heading.
void drawHead(const MapBuckets &buckets, const MapLayout &layout,
              const std::string &title, std::string *svg);
// Under the map, a tick every 256 MiB on the linear scale, and the
// addresses where they do not crowd one another (on the other scale, a
// stretch's end where it does not).
void drawAxis(const MapLayout &layout, std::string *svg);
// The legend under the axis: each colour, and the hatch, that the picture
// above (*svg) draws, and no other. Each key is a swatch as the picture
// draws it, and its words.
void drawLegend(double bottom, std::string *svg);

#endif  // TARQUELLON_READER_PICTURES_SVG_MAP_PARTS_H_
