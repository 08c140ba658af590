// map_scale.cc: the map's address scale, linear or by stretches.
#include "reader/pictures/map_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds one horizontal scale for the spans of all the rows. addressScale gathers the spans' ends
// as sorted stops, stays linear unless a span ends above 4 GiB, and fills at only on the other
// scale. x() then works from top alone on the linear scale, and otherwise from stops and at, which
// must run in step.
constexpr double kFourGiB = 4294967296.0;

}  // namespace

uint64_t thirtyTwoBitTop(uint64_t highest) {
  for (const uint64_t gib : {uint64_t{2}, uint64_t{3}, uint64_t{4}}) {
    if (highest <= gib << 30) return gib << 30;
  }
  return 0;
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
  // The first stop above the address ends its stretch, so an address equal to a stop begins the
  // next stretch. Nothing lies above the last stop, which takes at.back().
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
    // With duplicates removed, each length is at least 1 and its logarithm at least 0, so no
    // weight falls below 1. A stretch of 0x1000 bytes weighs 1 + 12 = 13.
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
