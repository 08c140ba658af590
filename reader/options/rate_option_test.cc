// rate_option_test.cc: RATE as users write it.
#include "reader/options/rate_option.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Runs parseRate over a table of rates, both taken and refused. For each it checks the result and
// the exact message, and for those taken also the text, the kind and the bytes.
TEST(RateOption, ReadsASizeAUnitOfTimeOrAReport) {
  struct Case {
    std::string text;
    bool ok;
    bool perReport;
    double bytes;         // an hour, or a report
    std::string problem;  // where it is refused
  };
  // Both endings start with the quote that closes the refused text, so a case puts the opening
  // quote and its input before them.
  const std::string kRate =
      "': a rate is a size, '/' and s, min, h, d or report, such as 10M/h or "
      "1M/report";
  const std::string kTime = "': the time must be s, min, h, d or report";
  // A bad size is quoted without its unit, as '10M/h' for "10M/h/h", while a bad unit is quoted
  // with the whole text. "0B/h" is taken: a rate may be zero.
  const std::vector<Case> cases = {
      {"10M/h", true, false, 10.0 * 1048576, ""},
      {"1.5G/d", true, false, 1.5 * 1073741824 / 24, ""},
      {"1K/min", true, false, 60.0 * 1024, ""},
      {"100B/s", true, false, 360000, ""},
      {"100/s", false, false, 0, "'100': give a unit (100M); 100B for bytes"},
      {"0B/h", true, false, 0, ""},
      {"1M/report", true, true, 1048576, ""},
      {"512KiB/report", true, true, 524288, ""},
      {"10M", false, false, 0, "'10M" + kRate},
      {"10M/", false, false, 0, "'10M/" + kTime},
      {"/h", false, false, 0,
       "'': a size is a number and a unit, such as 512M or 1.5G"},
      {"10M/hour", false, false, 0, "'10M/hour" + kTime},
      {"10M/H", false, false, 0, "'10M/H" + kTime},
      {"10X/h", false, false, 0,
       "'10X': the unit must be B, K, KiB, M, MiB, G, GiB, T or TiB (powers "
       "of 1024)"},
      {"10M/h/h", false, false, 0,
       "'10M/h': the unit must be B, K, KiB, M, MiB, G, GiB, T or TiB (powers "
       "of 1024)"},
      {"1T/d", true, false, 1099511627776.0 / 24, ""},
      {"-1M/h", false, false, 0,
       "'-1M': a size is a number and a unit, such as 512M or 1.5G"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TrendRate rate;
    std::string problem;
    ASSERT_EQ(parseRate(c.text, &rate, &problem), c.ok);
    // Compared for the rates taken too, where the message must have stayed empty.
    EXPECT_EQ(problem, c.problem);
    if (!c.ok) continue;
    EXPECT_EQ(rate.text, c.text);
    EXPECT_EQ(rate.perReport, c.perReport);
    EXPECT_DOUBLE_EQ(rate.bytes, c.bytes);
  }
}

}  // namespace
