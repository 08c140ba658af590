// summary.h: the lines after the table: the lowest largest block, the first
// and last, and the least room left to map where a limit was reported.
#ifndef TARQUELLON_READER_ROWS_SUMMARY_H_
#define TARQUELLON_READER_ROWS_SUMMARY_H_

#include <cstdint>
#include <optional>
#include <string>

#include "reader/figures/report_figures.h"
#include "reader/log/report.h"
#include "reader/time/log_time.h"

class Summary {
 public:
  void add(const LogReport &report, const ReportFigures &figures);
  // Its lines, or "No reports." where none was added.
  std::string text() const;

 private:
  uint64_t reports_ = 0;
  uint64_t lowest_ = 0;
  std::string lowestAt_;
  // A report at an end of the log: its largest block, its number, its time.
  struct End {
    uint64_t largest = 0;
    uint64_t report = 0;
    std::optional<LogTime> time;
  };
  End first_;  // as read
  End last_;
  End earliest_;  // by time, where every report has one
  End latest_;
  bool timed_ = true;     // every report has a time
  bool limited_ = false;  // a report whose room a limit bounds
  uint64_t lowestRoom_ = 0;
  std::string lowestRoomAt_;
};

#endif  // TARQUELLON_READER_ROWS_SUMMARY_H_
