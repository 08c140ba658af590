// changes.h: what changed in the free regions from one report to the next.
#ifndef TARQUELLON_READER_ROWS_CHANGES_H_
#define TARQUELLON_READER_ROWS_CHANGES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/log/report.h"

// Where change lines are written: appended to *text, with no string of
// their own. Where spill is set, it is given the text to write (and empty)
// whenever more than kSpillBytes are there, so that the text stays that
// size however many regions change; without it the text only grows.
struct ChangeText {
  static constexpr size_t kSpillBytes = 1 << 16;
  std::string *text;
  std::function<void(std::string *)> spill;
};

// The changes from before to after (each rising and without overlaps), as
// --changes prints them, where any region changed: heading (a line of its
// own, or empty), then one indented line for each change: a region gone or
// new, shrunk or grown at either end and by how much, split into several
// or several joined into one (regions that overlap one another are
// compared as a group); then the largest block before and after. False,
// and nothing written, where nothing changed.
bool writeReportChanges(const std::vector<Region> &before,
                        uint64_t largestBefore,
                        const std::vector<Region> &after, uint64_t largestAfter,
                        std::string_view heading, const ChangeText &out);

// The report before the next, as --changes compares them: each report's
// changes from it, headed by the report's place where placed (the chart's
// lines stand between the reports' changes).
class ReportChanges {
 public:
  explicit ReportChanges(bool placed) : placed_(placed) {}

  // The changes from the report kept to report, whose largest block is
  // largest, as writeReportChanges writes them. False where no report is
  // kept to compare with.
  bool write(const LogReport &report, uint64_t largest,
             const ChangeText &out) const;
  // The report the next is compared with.
  void keep(const LogReport &report, uint64_t largest);
  void forget() { kept_ = false; }

  const std::vector<Region> &regions() const { return regions_; }

 private:
  bool placed_;
  bool kept_ = false;
  std::vector<Region> regions_;
  uint64_t largest_ = 0;
};

// Each change line alone, without its indent: empty where nothing changed.
std::vector<std::string> regionChanges(const std::vector<Region> &before,
                                       const std::vector<Region> &after);

#endif  // TARQUELLON_READER_ROWS_CHANGES_H_
