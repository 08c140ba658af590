// report_figures.h: what the rows show of a report, worked out once for it.
#ifndef TARQUELLON_READER_FIGURES_REPORT_FIGURES_H_
#define TARQUELLON_READER_FIGURES_REPORT_FIGURES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "reader/log/report.h"
#include "reader/time/log_time.h"

struct ReportFigures {
  uint64_t total = 0;
  const Region *largest = nullptr;  // null where no region is listed
  uint64_t largestSize = 0;         // 0 where none is
  // The room left to map: the largest block, or what a nearer limit leaves
  // where that is less.
  uint64_t mappable = 0;
  // With a size asked for: how many allocations of it can be had, the sum
  // over the regions of region / size, bounded by what a limit leaves and
  // by the mappings left.
  uint64_t fits = 0;
  // The time its label tells, if any (report_times.h).
  std::optional<LogTime> time;
};

// Fragmentation, 1 - largest / total, to three decimals; nothing where no
// region is listed.
void appendFragmentation(std::string *out, const ReportFigures &figures);
// The same put at `at` (five bytes, none where no region is listed);
// answers the end.
char *putFragmentation(char *at, const ReportFigures &figures);

// fitsSize 0: fits is not worked out.
ReportFigures figuresOf(const LogReport &report, uint64_t fitsSize);

#endif  // TARQUELLON_READER_FIGURES_REPORT_FIGURES_H_
