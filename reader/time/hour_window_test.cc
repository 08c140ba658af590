// hour_window_test.cc: which report of several at one time the hour's
// window names, whatever order they came in.
#include "reader/time/hour_window.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TimedRoom at(uint64_t report, uint32_t nanoseconds, uint64_t room) {
  TimedRoom timed;
  timed.time.local = 1797588000;
  timed.time.nanoseconds = nanoseconds;
  timed.report = report;
  timed.room = room;
  return timed;
}

TEST(HourWindow, OfReportsAtOneTimeNamesTheFirstInTheLog) {
  // Each case's reports in the order added; latest: the report of lowest
  // room at the latest time, of equal rooms the first in the log; first:
  // the earliest report of the second, of equal times the first in the log.
  struct Case {
    std::string name;
    std::vector<TimedRoom> reports;
    uint64_t latest;
    uint64_t first;
  };
  const std::vector<Case> cases = {
      {"equal, in the log's order", {at(1, 0, 50), at(2, 0, 50)}, 1, 1},
      {"equal, the later first", {at(5, 0, 50), at(3, 0, 50)}, 3, 3},
      {"a lower room wins the latest", {at(1, 0, 50), at(2, 0, 40)}, 2, 1},
      {"later in the second", {at(2, 7, 50), at(1, 3, 60)}, 2, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HourWindow window;
    for (const TimedRoom &report : c.reports) window.add(report);
    EXPECT_EQ(window.latest().report, c.latest);
    const std::vector<WindowSecond> seconds = window.seconds();
    ASSERT_EQ(seconds.size(), 1u);
    EXPECT_EQ(seconds[0].firstReport, c.first);
    EXPECT_EQ(seconds[0].reports, c.reports.size());
  }
}

}  // namespace
