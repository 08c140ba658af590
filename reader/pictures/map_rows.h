// map_rows.h: what the picture and the page keep of each report over a log,
// bucketed to a bounded number of rows.
#ifndef TARQUELLON_READER_PICTURES_MAP_ROWS_H_
#define TARQUELLON_READER_PICTURES_MAP_ROWS_H_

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

#endif  // TARQUELLON_READER_PICTURES_MAP_ROWS_H_
