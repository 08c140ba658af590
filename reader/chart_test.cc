// chart_test.cc: buckets that keep their minimum, and the chart drawn from
// them.
#include "reader/chart.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Checks the chart from both ends: the buckets as they fill and merge, and the text drawn from
// them. The first test recomputes every bucket's minimum from a list of the values added. The
// others add points to chartBuckets, call renderChart and search the result for exact pieces of
// text, printing the whole chart when one is missing.
TEST(ChartBuckets, KeepEachBucketsMinimumHoweverManyReportsCome) {
  // Width 80 allows 59 buckets. 5 and 59 reports fit one to a bucket, 60 forces the first merge to
  // a span of 2, and 4097 ends at a span of 128 with a single report in the last bucket.
  for (const uint64_t reports : {uint64_t{5}, uint64_t{59}, uint64_t{60},
                                 uint64_t{1000}, uint64_t{4097}}) {
    SCOPED_TRACE(reports);
    ChartBuckets buckets = chartBuckets(80);
    std::vector<uint64_t> largest;
    for (uint64_t i = 1; i <= reports; ++i) {
      // A saw with a dip: no bucket's minimum is its first or last value.
      largest.push_back(1000 + (i * 7919) % 997);
      // The total is twice the largest, so both minimums fall on the same report and one search
      // checks them both.
      buckets.add(i, ChartPoint{largest.back(), 2 * largest.back()});
    }
    uint64_t next = 1;
    const auto &all = buckets.buckets();
    for (const auto &bucket : all) {
      EXPECT_EQ(bucket.first, next);
      // Every bucket but the last is full.
      if (&bucket != &all.back()) {
        EXPECT_EQ(bucket.count, buckets.span());
      }
      EXPECT_LE(bucket.count, buckets.span());
      // Report numbers start at 1 but the list's indices at 0, hence the 1 taken off.
      const auto from = largest.begin() + static_cast<long>(bucket.first - 1);
      const uint64_t lowest =
          *std::min_element(from, from + static_cast<long>(bucket.count));
      EXPECT_EQ(bucket.item.largest, lowest);
      EXPECT_EQ(bucket.item.total, 2 * lowest);
      next += bucket.count;
    }
    // Each bucket began where the one before ended, so reaching reports + 1 shows that no report
    // was lost or counted twice.
    EXPECT_EQ(next, reports + 1);
    EXPECT_LE(buckets.buckets().size(), 80u - 21u);
  }
}

TEST(Chart, DrawsABarForEachBucketAgainstTheHighest) {
  // 40 characters leave 19 columns, so the four reports are not merged. Against a highest of 4 MiB
  // they stand 2, 4, 6 and 8 rows high.
  ChartBuckets buckets = chartBuckets(40);
  const uint64_t kMiB = 0x100000;
  for (uint64_t i = 1; i <= 4; ++i)
    buckets.add(i, ChartPoint{i * kMiB, 8 * kMiB});
  const std::string chart = renderChart(buckets);
  // Four columns, the last reaching the top row, the first two rows high.
  EXPECT_NE(chart.find("Largest free block, MiB (one report a column)\n"
                       "              4.000 |   #\n"
                       "                    |   #\n"
                       "                    |  ##\n"
                       "                    |  ##\n"
                       "                    | ###\n"
                       "                    | ###\n"
                       "                    |####\n"
                       "                    |####\n"
                       "              0.000 +----\n"),
            std::string::npos)
      << chart;
  EXPECT_NE(chart.find("reports 1 to 4"), std::string::npos) << chart;
}

TEST(Chart, OneReportAColumnUntilTheReportsOutnumberTheColumns) {
  // 80 columns: 21 for the scale, 59 to plot.
  constexpr size_t kColumns = 80;
  constexpr size_t kPlot = 59;
  struct Case {
    uint64_t reports;
    std::string each;
    size_t plotted;
  };
  const std::vector<Case> cases = {
      {1, "one report a column", 1},
      {kPlot, "one report a column", kPlot},
      {kPlot + 1, "the lowest of each 2 reports a column", (kPlot + 1) / 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reports);
    ChartBuckets buckets = chartBuckets(kColumns);
    for (uint64_t i = 1; i <= c.reports; ++i)
      buckets.add(i, ChartPoint{(i % 5 + 1) * 0x100000, 0x800000});
    const std::string chart = renderChart(buckets);
    EXPECT_NE(chart.find("Largest free block, MiB (" + c.each + ")\n"),
              std::string::npos)
        << chart;
    // The plus sign before the dashes and the line end after them pin their number exactly; 60
    // reports at two a column must give 30.
    const std::string axis =
        "              0.000 +" + std::string(c.plotted, '-') + "\n";
    EXPECT_NE(chart.find(axis), std::string::npos) << chart;
    // Steps through the chart line by line, as no line may be wider than the width asked for.
    for (size_t at = 0, end; (end = chart.find('\n', at)) != std::string::npos;
         at = end + 1) {
      EXPECT_LE(end - at, kColumns) << chart.substr(at, end - at);
    }
    EXPECT_NE(chart.find("reports 1 to " + std::to_string(c.reports) + "\n"),
              std::string::npos)
        << chart;
  }
}

}  // namespace
