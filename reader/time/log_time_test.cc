// log_time_test.cc: times written as ISO 8601 past the four-digit years,
// and the time a number of seconds on.
#include "reader/time/log_time.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(LogTime, WritesYearsPastFourDigitsWithTheirSign) {
  struct Case {
    int64_t year;
    std::string text;
  };
  // Past 9999 a year takes a plus sign; a negative one is padded to five digits.
  const std::vector<Case> cases = {
      {9999, "9999-01-01T00:00:00"},      {10000, "+10000-01-01T00:00:00"},
      {99999, "+99999-01-01T00:00:00"},   {100000, "+100000-01-01T00:00:00"},
      {123456, "+123456-01-01T00:00:00"}, {-1, "-00001-01-01T00:00:00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    LogTime time;
    // The zone stays none, so the expected texts end at the seconds.
    time.local = daysFromCivil(c.year, 1, 1) * 86400;
    EXPECT_EQ(isoTimeText(time), c.text);
  }
}

TEST(LogTime, TimeAfterIsInWholeSeconds) {
  LogTime time;
  time.local = 1797588000;  // 2026-12-18T10:00:00
  time.nanoseconds = 250000000;
  time.fractionDigits = 3;
  time.zone = LogTime::Zone::offset;
  time.offsetMinutes = 60;
  const LogTime after = timeAfter(time, 3600);
  EXPECT_EQ(after.local, time.local + 3600);
  // The quarter second is dropped, not carried: 10:00:00.250 and 3600 seconds give 11:00:00
  // exactly.
  EXPECT_EQ(after.nanoseconds, 0u);
  EXPECT_EQ(after.fractionDigits, 0u);
  EXPECT_EQ(isoTimeText(after), "2026-12-18T11:00:00+01:00");
  // The hour east of UTC comes off both sides, giving 1797588000. A double holds a whole number of
  // this size exactly, so EXPECT_EQ is enough.
  EXPECT_EQ(after.instantSeconds(), static_cast<double>(time.instant() + 3600));
}

}  // namespace
