// svg_map.h: a picture of the free regions of each report over a log, and
// of its largest block, that opens in any browser.
#ifndef TARQUELLON_READER_SVG_MAP_H_
#define TARQUELLON_READER_SVG_MAP_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/buckets.h"
#include "reader/log_reader.h"

// What a row of the picture shows: the report of its bucket whose largest
// block is the smallest.
struct MapRow {
  uint64_t report = 0;
  std::string label;
  bool whole = true;
  uint64_t largest = 0;
  std::vector<Region> regions;
};

using MapBuckets = Buckets<MapRow, std::function<void(MapRow &, MapRow &&)>>;

// At most `rows` rows: a long log's reports are bucketed to them.
MapBuckets mapBuckets(size_t rows);
MapRow mapRow(const LogReport &report);

// Where the picture puts the address space, for its readers and tests.
constexpr double kMapLeft = 200;
constexpr double kMapWidth = 1024;

// How addresses are laid out across the map: linear from 0 to 4 GiB where
// every region lies below 4 GiB; else by stretches between region ends,
// each as wide as the logarithm of its length, so that every listed region
// shows however small it is against the space.
struct AddressScale {
  bool linear = true;
  std::vector<uint64_t> stops;  // the stretches' ends, rising
  std::vector<double> at;       // their x, from kMapLeft
  double x(uint64_t address) const;
};
AddressScale addressScale(const MapBuckets &buckets);

// The whole SVG document; title names the log.
std::string renderMap(const MapBuckets &buckets, const std::string &title);

// Text for XML: & < > " ' as entities, bytes that are not UTF-8 or not
// allowed in XML as U+FFFD.
std::string xmlText(const std::string &text);

#endif  // TARQUELLON_READER_SVG_MAP_H_
