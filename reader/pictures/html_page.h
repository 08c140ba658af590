// html_page.h: one self-contained page to explore a run: a timeline of the
// room left, the map of free regions by address, and the script that lets
// a reader point at a region, zoom into an address range and open a report.
#ifndef TARQUELLON_READER_PICTURES_HTML_PAGE_H_
#define TARQUELLON_READER_PICTURES_HTML_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reader/figures/buckets.h"
#include "reader/pictures/svg_map.h"

// A point of the timeline: the lowest figures of its bucket's reports, at
// its first report (and that report's time).
struct TimelinePoint {
  uint64_t report = 0;
  std::optional<double> time;  // seconds since the epoch
  uint64_t largest = 0;
  uint64_t room = 0;  // the room left to map
  uint64_t total = 0;
};

using TimelineBuckets =
    Buckets<TimelinePoint,
            std::function<void(TimelinePoint &, TimelinePoint &&)>>;
TimelineBuckets timelineBuckets(size_t points);

// What the page tells in words, and draws over the timeline.
struct PageFigures {
  uint64_t reports = 0;
  std::string summary;      // the table's closing lines, "Name: text" each
  std::string trend;        // the trend's line
  uint64_t threshold = 0;   // 0: none
  bool timeAxis = false;    // every report has a time
  int32_t zoneMinutes = 0;  // east of UTC, of the times shown
  std::string zone;         // its name ("UTC", "+01:00"); "": the log's own
  // The forecast: from the last report's room (x a time or a report
  // number, as the axis) to the size it falls below.
  bool forecast = false;
  double fromX = 0;
  double fromRoom = 0;
  double toX = 0;
  double toRoom = 0;
};

// The page: its markup and script as the build embeds them, the figures as
// text, and the timeline and map as data for the script. Labels and titles
// are escaped for where they go, so that no text of a log can end the
// data or run as script. Its size grows with the buckets' rows alone.
std::string renderPage(const std::string &title, const PageFigures &figures,
                       const TimelineBuckets &timeline, const MapBuckets &map);

#endif  // TARQUELLON_READER_PICTURES_HTML_PAGE_H_
