// map_rows.cc: a report as a row of the map, and the rows bucketed.
#include "reader/pictures/map_rows.h"

#include <algorithm>
#include <utility>

#include "reader/text/text_escape.h"

namespace {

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
