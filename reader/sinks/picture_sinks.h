// picture_sinks.h: the map of the address space as SVG (--svg), and the
// page that explores the read (--html); each keeps a fixed number of
// buckets, so memory stays flat.
#ifndef TARQUELLON_READER_SINKS_PICTURE_SINKS_H_
#define TARQUELLON_READER_SINKS_PICTURE_SINKS_H_

#include <cstdint>
#include <string>

#include "reader/pictures/html_page.h"
#include "reader/pictures/svg_map.h"
#include "reader/rows/changes.h"
#include "reader/rows/summary.h"
#include "reader/sinks/report_sink.h"
#include "reader/time/log_time.h"

// A row of the map for the report of each bucket whose largest block is
// the smallest: a row its bucket would not keep is counted, not made.
// before: the regions of the report before, which the page shows beside
// it; null where none is kept.
void addMapRow(MapBuckets *map, const SunkReport &report,
               const ReportChanges *before);

class MapSink : public ReportSink {
 public:
  MapSink();

  bool readsRegions(bool) const override { return true; }
  void report(const SunkReport &report) override;
  // The picture, with title (the logs read) at its top.
  std::string svg(const std::string &title) const;

 private:
  AmendableState<MapBuckets> map_;
};

class PageSink : public ReportSink {
 public:
  // threshold: the size the trend's forecast is of, drawn on the page.
  explicit PageSink(uint64_t threshold);

  bool readsRegions(bool) const override { return true; }
  void report(const SunkReport &report) override;
  void finish(const ReadEnd &end) override;
  // The page, with title (the logs read) at its top, once finished.
  std::string page(const std::string &title) const;

 private:
  struct Paged {
    MapBuckets map;
    TimelineBuckets timeline;
    ReportChanges before;  // the report before, shown beside each row
    Summary summary;
    uint64_t reports = 0;
    bool untimed = false;  // a report without a time was read
    LogTime lastTime;
  };
  uint64_t threshold_;
  AmendableState<Paged> paged_;
  ReadEnd end_;
};

#endif  // TARQUELLON_READER_SINKS_PICTURE_SINKS_H_
