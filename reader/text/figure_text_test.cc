// figure_text_test.cc: the report's figures as strings, and the limits'
// short names. Every length and rounding of the figures is checked against
// printf in survey/report_digits_test.cc.
#include "reader/text/figure_text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(FigureText, WritesTheReportsFigures) {
  EXPECT_EQ(mebibytesText(0x1001000), "16.004");
  // Ties go to the even digit, as printf rounds them.
  EXPECT_EQ(mebibytesText(0x1010000), "16.062");
  EXPECT_EQ(mebibytesText(0x1030000), "16.188");
  EXPECT_EQ(mebibytesText(0), "0.000");
  EXPECT_EQ(addressText(0x1000), "0x00001000");
  EXPECT_EQ(addressText(uint64_t{0x7FFFFFFFF000}), "0x7FFFFFFFF000");
  std::string text = "at ";
  appendDecimal(&text, 18446744073709551615u);
  appendMebibytes(&text, 0);
  appendAddress(&text, 0);
  EXPECT_EQ(text, "at 184467440737095516150.0000x00000000");
}

TEST(FigureText, NamesNearerLimitsShortly) {
  struct Case {
    const char *names;
    const char *shown;
  };
  const std::vector<Case> cases = {
      {"", "-"},
      {"RLIMIT_AS", "AS"},
      {"vm.max_map_count", "maps"},
      {"RLIMIT_AS, vm.max_map_count", "AS+maps"},
      {"RLIMIT_DATA, the job's memory", "DATA+the job's memory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.names);
    EXPECT_EQ(limitShortName(c.names), c.shown);
  }
}

}  // namespace
