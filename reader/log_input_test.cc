// log_input_test.cc: the clock's time as --time=arrival stamps a line,
// either side of 1970.
#include "reader/log_input.h"

#include <chrono>
#include <cstdint>

#include "gtest/gtest.h"

namespace {

// Builds a system clock time from each count of milliseconds and checks the seconds, nanoseconds,
// digits and zone that clockTime gives back.
TEST(ClockTime, AWholeSecondAndItsFractionEitherSideOf1970) {
  struct Case {
    int64_t milliseconds;  // since 1970
    int64_t seconds;
    uint32_t nanoseconds;
  };
  // The fraction counts forward from the second below: -999 ms is second -1 plus 1 ms, so 1000000
  // nanoseconds, and -1001 ms is second -2 plus 999 ms.
  const Case cases[] = {
      {0, 0, 0},
      {999, 0, 999000000},
      {1797588000123, 1797588000, 123000000},
      {-1, -1, 999000000},
      {-999, -1, 1000000},
      {-1000, -1, 0},
      {-1001, -2, 999000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.milliseconds);
    const LogTime time = clockTime(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(c.milliseconds)));
    EXPECT_EQ(time.local, c.seconds);
    EXPECT_EQ(time.nanoseconds, c.nanoseconds);
    EXPECT_EQ(time.fractionDigits, 3);
    EXPECT_EQ(time.zone, LogTime::Zone::utc);
  }
}

}  // namespace
