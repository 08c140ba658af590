// svg_map.h: a picture of the free regions of each report over a log, and
// of its largest block, that opens in any browser.
#ifndef TARQUELLON_READER_PICTURES_SVG_MAP_H_
#define TARQUELLON_READER_PICTURES_SVG_MAP_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/figures/buckets.h"
#include "reader/log/report.h"
#include "reader/time/log_time.h"

// What the picture keeps, whatever the log's size: at most `rows` rows
// (mapBuckets), and of each row's report at most kMapSpans spans of free
// space and kMapLabelBytes bytes of label. A report that lists more
// regions keeps kMapSpans spans, neighbours joined across the narrowest
// gaps between them (the lowest first of equal ones), so that the widest
// gaps still show; below 4 GiB no report lists more (every listed region is
// over 16 MiB), so there every region is kept as listed. A longer label is
// cut between characters.
constexpr size_t kMapSpans = 256;
constexpr size_t kMapLabelBytes = 200;

// What a row of the picture shows: the report of its bucket whose largest
// block is the smallest.
struct MapRow {
  uint64_t report = 0;
  std::string label;  // ends in U+2026 where it was cut
  bool whole = true;
  bool joined = false;          // the report listed more than kMapSpans regions
  uint64_t largest = 0;         // of the regions as listed
  Region largestRegion{};       // that region; empty where none is listed
  std::optional<LogTime> time;  // the one its label tells
  // The time was read from the label, which shows it already.
  bool timeInLabel = false;
  std::vector<Region> spans;  // rising
  // Where the report was joined: how many of its regions each span holds.
  std::vector<uint64_t> joinedCounts;
  // For the page alone: the spans of the report before it, kept as its
  // own are; hasBefore is false for a log's first report.
  bool hasBefore = false;
  std::vector<Region> before;
};

using MapBuckets = Buckets<MapRow, std::function<void(MapRow &, MapRow &&)>>;

// At most `rows` rows: a long log's reports are bucketed to them.
MapBuckets mapBuckets(size_t rows);
MapRow mapRow(const LogReport &report,
              const std::optional<LogTime> &time = std::nullopt);
// The spans a row keeps of regions (rising): at most kMapSpans.
std::vector<Region> mapSpans(const std::vector<Region> &regions);

// The top of the space the rows are drawn in: the highest address of their
// spans rounded up to 2, 3 or 4 GiB, the tops a 32-bit process has; 0 where
// a span ends above 4 GiB, for the 64-bit scale.
uint64_t addressTop(const MapBuckets &buckets);

// Where the picture puts the address space, for its readers and tests.
constexpr double kMapLeft = 200;
constexpr double kMapWidth = 1024;

// How addresses are laid out across the map: linear from 0 to the top
// (addressTop: 2, 3 or 4 GiB) where every span lies below 4 GiB; else by
// stretches between the ends of the rows' spans (at most 2 * kMapSpans a
// row), each as wide as the logarithm of its length, so that a span shows
// however small it is against the space.
struct AddressScale {
  bool linear = true;
  // The address at the map's right end: the top, or on the other scale the
  // highest end of a span.
  uint64_t top = uint64_t{1} << 32;
  std::vector<uint64_t> stops;  // the stretches' ends, rising
  std::vector<double> at;       // their x, from kMapLeft
  double x(uint64_t address) const;
};
AddressScale addressScale(const MapBuckets &buckets);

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
