// presenter.h: what tarquellon-read prints of the reports it reads.
#ifndef TARQUELLON_READER_PRESENTER_H_
#define TARQUELLON_READER_PRESENTER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/chart.h"
#include "reader/log_reader.h"
#include "reader/svg_map.h"

enum class OutputFormat { table, csv, json };

struct ReadOptions {
  OutputFormat format = OutputFormat::table;
  bool changes = false;    // the table, with what changed under each row
  bool chart = false;      // a chart in place of the table's rows
  uint64_t fits = 0;       // 0: no fits column
  uint64_t failBelow = 0;  // 0: no threshold
  std::string svgPath;     // empty: no picture
  bool showFiles = false;  // name the file beside each line number
  size_t columns = 80;     // the chart's width
};

// Receives the reports as a LogReader finds them and prints each at once,
// in the format asked for, with its figures: regions listed, total,
// largest block and its start, fragmentation (1 - largest / total), and,
// asked for, how many allocations of a size fit. Memory stays flat: the
// chart and the picture keep a fixed number of buckets.
class Presenter : public LogSink {
 public:
  using Writer = std::function<void(const std::string &)>;

  Presenter(const ReadOptions &options, Writer out, Writer err);

  void report(const LogReport &report) override;
  void problem(const std::string &where, const std::string &what) override;
  // The table's closing lines, after the chart where one was asked for.
  void finish();
  // The picture, with title (the logs read) at its top.
  std::string svg(const std::string &title) const;

  bool anyNotWhole() const { return notWhole_ > 0; }
  bool crossedThreshold() const { return belowThreshold_ > 0; }

 private:
  // What the rows show of a report, worked out once for it.
  struct Figures {
    uint64_t total;
    const Region *largest;  // null where no region is listed
    uint64_t largestSize;   // 0 where none is
  };

  void tableRow(const LogReport &report, const Figures &figures);
  void csvRow(const LogReport &report, const Figures &figures);
  void jsonLine(const LogReport &report, const Figures &figures);
  void changesSince(const LogReport &report);
  std::string where(const LogReport &report) const;

  ReadOptions options_;
  Writer out_;
  Writer err_;
  uint64_t reports_ = 0;
  uint64_t notWhole_ = 0;
  uint64_t belowThreshold_ = 0;
  // The lowest largest block, and the first and last.
  uint64_t lowest_ = 0;
  std::string lowestAt_;
  uint64_t first_ = 0;
  uint64_t firstAt_ = 0;
  uint64_t last_ = 0;
  uint64_t lastAt_ = 0;
  std::string row_;  // the table's row, kept to spare an allocation a row
  std::vector<Region> previous_;
  ChartBuckets chart_;
  MapBuckets map_;
};

#endif  // TARQUELLON_READER_PRESENTER_H_
