// picture_sinks.cc: the map's rows and the page's timeline, and the page's
// figures drawn from the whole read's.
#include "reader/sinks/picture_sinks.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "reader/rows/trend_text.h"

namespace {

// Reduces the reports to bucketed map rows and timeline points, and renders them only when svg()
// or page() is called. Both sinks take their state through weighing() once for each report, so an
// amended report is weighed in place of its earlier showing. page() must come after finish(),
// which keeps the ReadEnd that the trend, the forecast and the not-whole flag are read from.
constexpr size_t kMapRows = 400;
constexpr size_t kTimelinePoints = 1000;

std::optional<double> reportSeconds(const ReportFigures &figures) {
  if (!figures.time) return std::nullopt;
  return figures.time->instantSeconds();
}

}  // namespace

void addMapRow(MapBuckets *map, const SunkReport &sunk,
               const ReportChanges *before) {
  const ReportFigures &figures = sunk.figures;
  // A timed report is placed by its time, however the reports were read.
  const std::optional<double> at = reportSeconds(figures);
  const MapRow *kept = map->nextMergesInto(at);
  // A tie keeps the earlier row: with 4096 kept, a report whose largest block is 4096 or more is
  // only counted, while one of 4000 has its row and spans made.
  if (kept != nullptr && !(figures.largestSize < kept->largest)) {
    map->count();
    return;
  }
  MapRow row = mapRow(sunk.report, figures.time);
  if (before != nullptr) {
    row.hasBefore = true;
    row.before = mapSpans(before->regions());
  }
  map->add(sunk.report.number, std::move(row), at);
}

MapSink::MapSink() : map_(mapBuckets(kMapRows)) {}

void MapSink::report(const SunkReport &sunk) {
  addMapRow(&map_.weighing(sunk.weighing), sunk, nullptr);
}

std::string MapSink::svg(const std::string &title) const {
  return renderMap(*map_, title);
}

PageSink::PageSink(uint64_t threshold)
    : threshold_(threshold),
      paged_(Paged{mapBuckets(kMapRows), timelineBuckets(kTimelinePoints),
                   ReportChanges(false), Summary(), 0, false, LogTime()}) {}

void PageSink::report(const SunkReport &sunk) {
  Paged &paged = paged_.weighing(sunk.weighing);
  const LogReport &report = sunk.report;
  const ReportFigures &figures = sunk.figures;
  ++paged.reports;
  paged.summary.add(report, figures);
  if (figures.time) {
    paged.lastTime = *figures.time;
  } else {
    paged.untimed = true;
  }
  TimelinePoint point{report.number, std::nullopt, figures.largestSize,
                      figures.mappable, figures.total};
  point.time = reportSeconds(figures);
  paged.timeline.add(report.number, point, point.time);
  // The count already includes this report, so the first one passes null. The row must be added
  // before keep() below, while before still holds the previous report's regions; as before is part
  // of Paged, an amended report is again compared with that one and not with its own earlier
  // showing.
  addMapRow(&paged.map, sunk, paged.reports > 1 ? &paged.before : nullptr);
  paged.before.keep(report, figures.largestSize);
}

void PageSink::finish(const ReadEnd &end) { end_ = end; }

std::string PageSink::page(const std::string &title) const {
  const Paged &paged = *paged_;
  const Trend &trend = end_.trend;
  const Forecast &forecast = end_.forecast;
  PageFigures figures;
  figures.reports = paged.reports;
  figures.summary = paged.summary.text();
  if (paged.reports > 0) {
    figures.trend = trendLine(trend, forecast, end_.anyNotWhole);
  }
  figures.threshold = threshold_;
  figures.timeAxis = paged.reports > 0 && !paged.untimed;
  const LogTime &last = paged.lastTime;
  if (figures.timeAxis && last.zone == LogTime::Zone::offset) {
    figures.zoneMinutes = last.offsetMinutes;
    // The sign is written apart from the digits because dividing would lose it under an hour: -30
    // / 60 is 0, yet the zone must read -00:30. An offset of -330 gives -05:30.
    const int32_t minutes =
        figures.zoneMinutes < 0 ? -figures.zoneMinutes : figures.zoneMinutes;
    char name[16];
    std::snprintf(
        name, sizeof name, "%c%02d:%02d", figures.zoneMinutes < 0 ? '-' : '+',
        static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    figures.zone = name;
  } else if (figures.timeAxis && last.zone == LogTime::Zone::utc) {
    figures.zone = "UTC";
  }
  // The forecast is drawn where it is expressed in the axis' own terms.
  if (forecast.kind == Forecast::Kind::later &&
      figures.timeAxis == forecast.at.has_value() &&
      (!figures.timeAxis || trend.lastTime)) {
    // On a time axis the tests above have shown that forecast.at and trend.lastTime both hold a
    // value, so both can be dereferenced below.
    figures.forecast = true;
    figures.fromX = figures.timeAxis ? trend.lastTime->instantSeconds()
                                     : static_cast<double>(trend.lastReport);
    figures.fromRoom = static_cast<double>(trend.lastRoom);
    figures.toX = figures.timeAxis ? forecast.at->instantSeconds()
                                   : static_cast<double>(forecast.atReport);
    figures.toRoom = static_cast<double>(forecast.below);
  }
  return renderPage(title, figures, paged.timeline, paged.map);
}
