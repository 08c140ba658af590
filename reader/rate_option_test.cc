// rate_option_test.cc: RATE as users write it.
#include "reader/rate_option.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Feeds texts to parseRate and, where one is accepted, checks the text, the kind and the bytes it
// stored.
TEST(RateOption, ReadsASizeAUnitOfTimeOrAReport) {
  struct Case {
    std::string text;
    bool ok;
    bool perReport;
    double bytes;  // an hour, or a report
  };
  // Times are scaled to an hour: "1.5G/d" is 1610612736 / 24 = 67108864 bytes. The split is at the
  // last slash, so "10M/h/h" fails on its size, "10M/h".
  const std::vector<Case> cases = {
      {"10M/h", true, false, 10.0 * 1048576},
      {"1.5G/d", true, false, 1.5 * 1073741824 / 24},
      {"1K/min", true, false, 60.0 * 1024},
      {"100/s", true, false, 360000},
      {"0/h", true, false, 0},
      {"1M/report", true, true, 1048576},
      {"512KiB/report", true, true, 524288},
      {"10M", false, false, 0},
      {"10M/", false, false, 0},
      {"/h", false, false, 0},
      {"10M/hour", false, false, 0},
      {"10M/H", false, false, 0},
      {"10X/h", false, false, 0},
      {"10M/h/h", false, false, 0},
      {"-1M/h", false, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TrendRate rate;
    ASSERT_EQ(parseRate(c.text, &rate), c.ok);
    // parseRate fills rate only on success, so a refused text leaves nothing to compare.
    if (!c.ok) continue;
    EXPECT_EQ(rate.text, c.text);
    EXPECT_EQ(rate.perReport, c.perReport);
    EXPECT_DOUBLE_EQ(rate.bytes, c.bytes);
  }
}

}  // namespace
