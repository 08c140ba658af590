// summary.h: the lines after the table: the lowest largest block, the first
// and last, and the least room left to map where a limit was reported.
#ifndef TARQUELLON_READER_ROWS_SUMMARY_H_
#define TARQUELLON_READER_ROWS_SUMMARY_H_

#include <cstdint>
#include <string>

#include "reader/figures/report_figures.h"
#include "reader/figures/series_ends.h"
#include "reader/log/report.h"

class Summary {
 public:
  void add(const LogReport &report, const ReportFigures &figures);
  // Its lines, or "No reports." where none was added.
  std::string text() const;

 private:
  uint64_t reports_ = 0;
  uint64_t lowest_ = 0;
  std::string lowestAt_;
  // A report at an end of the log: its largest block and its number.
  struct End {
    uint64_t largest = 0;
    uint64_t report = 0;
  };
  SeriesEnds<End> ends_;
  bool limited_ = false;  // a report whose room a limit bounds
  uint64_t lowestRoom_ = 0;
  std::string lowestRoomAt_;
};

#endif  // TARQUELLON_READER_ROWS_SUMMARY_H_
