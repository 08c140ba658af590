// map_scale.h: where the picture puts each address of its rows across the
// map.
#ifndef TARQUELLON_READER_PICTURES_MAP_SCALE_H_
#define TARQUELLON_READER_PICTURES_MAP_SCALE_H_

#include <cstdint>
#include <vector>

#include "reader/pictures/map_rows.h"

// The top of the space the rows are drawn in: the highest address of their
// spans rounded up to 2, 3 or 4 GiB, the tops a 32-bit process has; 0 where
// a span ends above 4 GiB, for the 64-bit scale.
uint64_t addressTop(const MapBuckets &buckets);

// The top of a 32-bit process whose highest address listed is highest: it
// rounded up to 2, 3 or 4 GiB; 0 where it lies above 4 GiB.
uint64_t thirtyTwoBitTop(uint64_t highest);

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

#endif  // TARQUELLON_READER_PICTURES_MAP_SCALE_H_
