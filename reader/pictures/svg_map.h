// svg_map.h: a picture of the free regions of each report over a log, and
// of its largest block, that opens in any browser.
#ifndef TARQUELLON_READER_PICTURES_SVG_MAP_H_
#define TARQUELLON_READER_PICTURES_SVG_MAP_H_

#include <string>

#include "reader/pictures/map_rows.h"
#include "reader/pictures/map_scale.h"

// The whole SVG document; title names the log. Spans whose pixels touch or
// overlap are drawn as one rect, so that a row draws at most kMapSpans
// rects of free space, and no more than kMapWidth / 2 + 1. With five more
// rects a row (its grey, the hatch past its top, its largest block, the
// not-whole mark, the largest block's bar) and a label of at most
// kMapLabelBytes bytes twice (as its row shows it, cut to the room left of
// the map, and whole as its title; each byte at most an entity of six),
// the document grows with its rows alone: the axis and the legend are of a
// fixed size.
std::string renderMap(const MapBuckets &buckets, const std::string &title);

#endif  // TARQUELLON_READER_PICTURES_SVG_MAP_H_
