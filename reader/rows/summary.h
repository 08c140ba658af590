// summary.h: the lines after the table: the lowest largest block, the first
// and last, and the least room left to map where a limit was told.
#ifndef TARQUELLON_READER_ROWS_SUMMARY_H_
#define TARQUELLON_READER_ROWS_SUMMARY_H_

#include <cstdint>
#include <string>

#include "reader/figures/report_figures.h"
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
  uint64_t first_ = 0;
  uint64_t firstAt_ = 0;
  uint64_t last_ = 0;
  uint64_t lastAt_ = 0;
  bool limited_ = false;  // a report whose room a limit bounds
  uint64_t lowestRoom_ = 0;
  std::string lowestRoomAt_;
};

#endif  // TARQUELLON_READER_ROWS_SUMMARY_H_
