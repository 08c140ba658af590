// chart_test.cc: buckets that keep their minimum, and the chart drawn from
// them.
#include "reader/pictures/chart.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Checks the buckets against minimums worked out the plain way: every value also goes into a list,
// and each bucket's stretch of that list is searched again. The list must therefore hold the
// reports in the order they were added.
TEST(ChartBuckets, KeepEachBucketsMinimumHoweverManyReportsCome) {
  // 80 columns leave 65 to plot, so 65 reports are the most that get a column each, and 66 the
  // first count that needs two a bucket. 5 leaves columns unused, and the two large counts make
  // the buckets merge several times over.
  for (const uint64_t reports : {uint64_t{5}, uint64_t{65}, uint64_t{66},
                                 uint64_t{1000}, uint64_t{4097}}) {
    SCOPED_TRACE(reports);
    ChartBuckets buckets = chartBuckets(80);
    std::vector<uint64_t> largest;
    // 7919 leaves 940 when divided by 997, so the values fall by 57 a step and jump back up when
    // they pass 1000: 1940, 1883, 1826 and on. The total is twice the block, so one lowest value
    // serves to check both figures.
    for (uint64_t i = 1; i <= reports; ++i) {
      // A saw with a dip: no bucket's minimum is its first or last value.
      largest.push_back(1000 + (i * 7919) % 997);
      buckets.add(i, ChartPoint{largest.back(), 2 * largest.back()});
    }
    // The report number the next bucket has to start at. With the check after the loop it proves
    // that the buckets cover reports 1 to the last with no gap and no overlap.
    uint64_t next = 1;
    const auto &all = buckets.buckets();
    for (const auto &bucket : all) {
      EXPECT_EQ(bucket.first, next);
      // Every bucket but the last is full.
      if (&bucket != &all.back()) {
        EXPECT_EQ(bucket.count, buckets.span());
      }
      EXPECT_LE(bucket.count, buckets.span());
      // Reports count from 1 and the list from 0, hence the 1 taken off.
      const auto from = largest.begin() + static_cast<long>(bucket.first - 1);
      const uint64_t lowest =
          *std::min_element(from, from + static_cast<long>(bucket.count));
      EXPECT_EQ(bucket.item.largest, lowest);
      EXPECT_EQ(bucket.item.total, 2 * lowest);
      next += bucket.count;
    }
    EXPECT_EQ(next, reports + 1);
    // The 15 is chart.cc's margin, a 13 character scale and " |", written out here because the
    // constant is private to that file.
    EXPECT_LE(buckets.buckets().size(), 80u - 15u);
  }
}

// The values start at a quarter of the highest, so axisFloor leaves the axis at 0 and each MiB is
// worth two of the eight rows: bars of 2, 4, 6 and 8. Spaces after a row's last bar are cut, which
// is why the expected lines end at a '#'.
TEST(Chart, DrawsABarForEachBucketAgainstTheHighest) {
  ChartBuckets buckets = chartBuckets(40);
  const uint64_t kMiB = 0x100000;
  for (uint64_t i = 1; i <= 4; ++i)
    buckets.add(i, ChartPoint{i * kMiB, 8 * kMiB});
  const std::string chart = renderChart(buckets);
  // Four columns, the last reaching the top row, the first two rows high.
  EXPECT_NE(chart.find("Largest free block (one report a column)\n"
                       "     4.00 MiB |   #\n"
                       "              |   #\n"
                       "              |  ##\n"
                       "              |  ##\n"
                       "              | ###\n"
                       "              | ###\n"
                       "              |####\n"
                       "              |####\n"
                       "     0.00 MiB +----\n"),
            std::string::npos)
      << chart;
  EXPECT_NE(chart.find("reports 1 to 4"), std::string::npos) << chart;
}

TEST(Chart, StartsItsAxisNearValuesFarAboveZero) {
  // A 64-bit process's figures: 128 TiB less a few GiB, and a largest
  // block near 0 for one report, which keeps that panel's axis at 0.
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  constexpr uint64_t kTop = uint64_t{128} << 40;
  ChartBuckets buckets = chartBuckets(40);
  for (uint64_t i = 1; i <= 4; ++i) {
    buckets.add(i,
                ChartPoint{i == 2 ? kGiB : kTop - i * kGiB, kTop - i * kGiB});
  }
  const std::string chart = renderChart(buckets);
  // The top and the floor read alike: the top says how far above it is.
  EXPECT_NE(chart.find("Total listed, the axis from 128.0 TiB, not 0\n"
                       "    +3204 MiB |#\n"
                       "              |#\n"
                       "              |##\n"
                       "              |##\n"
                       "              |##\n"
                       "              |###\n"
                       "              |###\n"
                       "              |####\n"
                       "    128.0 TiB +----\n"),
            std::string::npos)
      << chart;
  EXPECT_NE(chart.find("Largest free block (one report a column)\n"
                       "    128.0 TiB |# ##\n"),
            std::string::npos)
      << chart;
  EXPECT_NE(chart.find("     0.00 MiB +----\n"), std::string::npos) << chart;

  // A total the same at every report, as a 64-bit process's often is, is
  // far above 0 too; a 32-bit process's keeps its axis at 0.
  struct Case {
    uint64_t total;
    std::string axis;
  };
  const std::vector<Case> cases = {
      {kTop - 3 * kGiB,
       "Total listed, the axis from 128.0 TiB, not 0\n"
       "   +14.31 GiB |####\n"},
      {kTop + 1, "Total listed, the axis from 128.0 TiB, not 0\n"},
      {4 * kGiB, "Total listed\n     4096 MiB |####\n"},
      {2 * kGiB, "Total listed\n     2048 MiB |####\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.total);
    ChartBuckets same = chartBuckets(40);
    for (uint64_t i = 1; i <= 4; ++i) same.add(i, ChartPoint{kGiB, c.total});
    const std::string flat = renderChart(same);
    EXPECT_NE(flat.find(c.axis), std::string::npos) << flat;
  }
}

// Pins the step from one report a column to two, in the title's words and in the number of columns
// drawn, and that no line is wider than was asked for.
TEST(Chart, OneReportAColumnUntilTheReportsOutnumberTheColumns) {
  // 80 columns: 15 for the scale, 65 to plot.
  constexpr size_t kColumns = 80;
  constexpr size_t kPlot = 65;
  struct Case {
    uint64_t reports;
    std::string each;
    size_t plotted;
  };
  // One report, a full plot, and one report too many: 66 reports at two a column halve the plot to
  // 33.
  const std::vector<Case> cases = {
      {1, "one report a column", 1},
      {kPlot, "one report a column", kPlot},
      {kPlot + 1, "the lowest of each 2 reports a column", (kPlot + 1) / 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reports);
    ChartBuckets buckets = chartBuckets(kColumns);
    // Blocks of 1 to 5 MiB and a constant total keep both axes at 0, so the axis line searched for
    // below reads "0.00 MiB" in each case.
    for (uint64_t i = 1; i <= c.reports; ++i)
      buckets.add(i, ChartPoint{(i % 5 + 1) * 0x100000, 0x800000});
    const std::string chart = renderChart(buckets);
    EXPECT_NE(chart.find("Largest free block (" + c.each + ")\n"),
              std::string::npos)
        << chart;
    // The '+' before the dashes and the line end after them make this match an exact number of
    // columns, not just at least that many.
    const std::string axis =
        "     0.00 MiB +" + std::string(c.plotted, '-') + "\n";
    EXPECT_NE(chart.find(axis), std::string::npos) << chart;
    // Walks the chart line by line. The chart ends in a line end, so its last line is measured
    // too.
    for (size_t at = 0, end; (end = chart.find('\n', at)) != std::string::npos;
         at = end + 1) {
      EXPECT_LE(end - at, kColumns) << chart.substr(at, end - at);
    }
    EXPECT_NE(chart.find("reports 1 to " + std::to_string(c.reports) + "\n"),
              std::string::npos)
        << chart;
  }
}

// Reports may come in any order of time here, so the columns have to grow at either end and take
// late values into old stretches. Each case gives the width expected once all its reports are in.
TEST(TimeChartBuckets, KeepEachStretchsLowestInTheFewestColumnsThatHoldIt) {
  constexpr int64_t kStart = 1797588000;  // 2026-12-18T10:00:00Z
  struct Case {
    std::string name;
    std::vector<int64_t> seconds;  // after kStart
    int64_t width;
  };
  std::vector<int64_t> minutes;  // an hour, a report a minute
  std::vector<int64_t> irregular;
  std::vector<int64_t> back;  // a day, then its first hour again
  std::vector<int64_t> years;
  for (int64_t i = 0; i < 60; ++i) minutes.push_back(i * 60);
  // The square makes the times jump back again and again: the 15th step gives 8325 seconds, the
  // 16th 9472, which wraps to 471.
  for (int64_t i = 0; i < 500; ++i) irregular.push_back(i * i * 37 % 9001);
  for (int64_t i = 0; i < 48; ++i) back.push_back(i * 1800);
  // These twelve fall within the first hour, so with columns an hour wide they all have to merge
  // into the first one.
  for (int64_t i = 0; i < 12; ++i) back.push_back(i * 300);
  // Back past 1970.
  for (int64_t i = 0; i < 60; ++i) years.push_back(-i * 86400 * 365);
  const std::vector<Case> cases = {
      {"one report", {0}, 1},
      {"59 seconds in 59 columns", {0, 58}, 1},
      {"a report a minute for an hour", minutes, 120},
      {"out of order", irregular, 600},
      {"back to the start", back, 3600},
      {"back for years", years, 86400 * 512},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // 74 columns: 59 to plot.
    TimeChartBuckets buckets = timeChartBuckets(74);
    std::vector<uint64_t> largest;
    for (size_t i = 0; i < c.seconds.size(); ++i) {
      largest.push_back(1000 + (i * 7919) % 997);
      buckets.add(kStart + c.seconds[i],
                  ChartPoint{largest.back(), 2 * largest.back()});
    }
    EXPECT_EQ(buckets.width(), c.width);
    const auto &columns = buckets.columns();
    ASSERT_FALSE(columns.empty());
    EXPECT_LE(columns.size(), 59u);
    EXPECT_TRUE(columns.front() && columns.back());
    // Columns lie on multiples of the width counted from 1970, also before it. The case of years
    // reaches back 21535 days to about day -730, so its first column of 512 days starts at day
    // -1024.
    EXPECT_EQ(buckets.start() % buckets.width(), 0);
    // Each column keeps the lowest of the reports in its stretch, and is
    // empty where there are none.
    for (size_t k = 0; k < columns.size(); ++k) {
      const int64_t from = buckets.start() + static_cast<int64_t>(k) * c.width;
      uint64_t lowest = UINT64_MAX;
      // Goes through all reports for each column, without using any of the buckets' own
      // arithmetic. A stretch includes its start and not its end, so a report on a border counts
      // once.
      for (size_t i = 0; i < c.seconds.size(); ++i) {
        const int64_t second = kStart + c.seconds[i];
        if (second >= from && second < from + c.width) {
          lowest = std::min(lowest, largest[i]);
        }
      }
      // UINT64_MAX stands for no report found. The values stay under 2000, so it can't be mistaken
      // for one.
      ASSERT_EQ(columns[k].has_value(), lowest != UINT64_MAX) << k;
      if (columns[k]) {
        EXPECT_EQ(columns[k]->largest, lowest) << k;
        EXPECT_EQ(columns[k]->total, 2 * lowest) << k;
      }
    }
  }
}

// The blocks of 10, 20 and 40 MiB give bars of 2, 4 and 8 rows. The empty column counts as 0,
// which panel leaves out when it looks for the lowest value, so a gap does not pull the axis down.
TEST(Chart, DrawsTimeWithAGapWhereNoReportFell) {
  TimeChartBuckets buckets = timeChartBuckets(25);  // 10 to plot
  const uint64_t kMiB = 0x100000;
  LogTime first;
  // The wall clock time as the log wrote it: the closing line shows 10:00 with +01:00 after it,
  // while the buckets are fed instants.
  first.local = 1797588000;
  first.offsetMinutes = 60;
  first.zone = LogTime::Zone::offset;
  // At 0, 10 and 30 seconds: the 20th is empty.
  for (const int64_t second : {0, 10, 30}) {
    buckets.add(
        first.instant() + second,
        ChartPoint{static_cast<uint64_t>(second + 10) * kMiB, 64 * kMiB});
  }
  const LogTime last = timeAfter(first, 30);
  const std::string chart = renderTimeChart(buckets, first, last);
  EXPECT_NE(chart.find("Largest free block (the lowest of each 10 "
                       "seconds a column)\n"
                       "    40.00 MiB |   #\n"
                       "              |   #\n"
                       "              |   #\n"
                       "              |   #\n"
                       "              | # #\n"
                       "              | # #\n"
                       "              |## #\n"
                       "              |## #\n"
                       "     0.00 MiB +----\n"),
            std::string::npos)
      << chart;
  EXPECT_NE(chart.find("\n               2026-12-18T10:00:00+01:00 to "
                       "2026-12-18T10:00:30+01:00\n"),
            std::string::npos)
      << chart;
}

// The axis starts near the values only where they lie far above 0, at a
// round size under the lowest, whose bar still shows.
TEST(Chart, AxisFloorAtItsEdges) {
  constexpr uint64_t kMiB = 0x100000;
  struct Case {
    const char *name;
    std::vector<uint64_t> mib;
    const char *title;   // after "Largest free block (one report a column)"
    const char *bottom;  // the lowest row of bars
  };
  const std::vector<Case> cases = {
      {"spread of 30% of the lowest", {100, 130}, "\n", "|##\n"},
      {"spread of 20% of the lowest",
       {100, 120},
       ", the axis from 95.00 MiB, not 0\n",
       "|##\n"},
      {"the lowest a multiple of the step",
       {1000, 1010},
       ", the axis from 995.0 MiB, not 0\n",
       "|##\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChartBuckets buckets = chartBuckets(40);
    uint64_t number = 0;
    for (const uint64_t mib : c.mib) {
      buckets.add(++number, ChartPoint{mib * kMiB, mib * kMiB});
    }
    const std::string chart = renderChart(buckets);
    EXPECT_EQ(chart.rfind(std::string("Largest free block (one report a "
                                      "column)") +
                              c.title,
                          0),
              0u)
        << chart;
    const size_t axis = chart.find(" +--\n");
    ASSERT_NE(axis, std::string::npos) << chart;
    const size_t row = chart.rfind('\n', axis) - std::strlen(c.bottom) + 1;
    EXPECT_EQ(chart.substr(row, std::strlen(c.bottom)), c.bottom) << chart;
  }
}

// Over time: an empty column does not pull the axis to 0, and a column of
// one unit is named without a count.
TEST(Chart, TimeAxisAndColumnsAtTheirEdges) {
  constexpr uint64_t kMiB = 0x100000;
  struct Case {
    const char *name;
    std::vector<int64_t> seconds;
    const char *title;
  };
  const std::vector<Case> cases = {
      {"a gap of ten seconds",
       {0, 10, 30},
       "Largest free block (the lowest of each 10 seconds a column), the axis "
       "from 995.0 MiB, not 0\n"},
      {"nine hours",
       {0, 9 * 3600},
       "Largest free block (the lowest of each hour a column), the axis "
       "from 999.0 MiB, not 0\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TimeChartBuckets buckets = timeChartBuckets(25);  // 10 to plot
    LogTime first;
    first.local = 1797588000;
    first.zone = LogTime::Zone::utc;
    uint64_t mib = 1000;
    for (const int64_t second : c.seconds) {
      buckets.add(first.instant() + second, ChartPoint{mib * kMiB, mib * kMiB});
      mib += 5;
    }
    const std::string chart =
        renderTimeChart(buckets, first, timeAfter(first, c.seconds.back()));
    EXPECT_EQ(chart.rfind(c.title, 0), 0u) << chart;
  }
}

// The chart over time of reports that came out of time order: the same
// columns as in order, from the earliest time to the latest, as the log
// wrote them, whatever the order.
TEST(Chart, OverTimeRunsFromTheEarliestReportToTheLatest) {
  const uint64_t kMiB = 0x100000;
  LogTime start;
  start.local = 1797588000;
  start.offsetMinutes = 60;
  start.zone = LogTime::Zone::offset;
  struct Case {
    const char *name;
    std::vector<int64_t> seconds;
  };
  const std::vector<Case> cases = {
      {"in time order", {0, 60, 120, 86400, 86460, 86520}},
      {"two files named newest first", {86400, 86460, 86520, 0, 60, 120}},
      {"backwards", {86520, 86460, 86400, 120, 60, 0}},
      {"the earliest and the latest in the middle",
       {60, 86460, 0, 86520, 120, 86400}},
  };
  std::string inOrder;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TimeChartBuckets buckets = timeChartBuckets(25);
    for (const int64_t second : c.seconds) {
      const uint64_t mib = 1000 - static_cast<uint64_t>(second / 600);
      buckets.add(timeAfter(start, second), ChartPoint{mib * kMiB, mib * kMiB});
    }
    const std::string chart = renderTimeChart(buckets);
    EXPECT_NE(chart.find("2026-12-18T10:00:00+01:00 to "
                         "2026-12-19T10:02:00+01:00\n"),
              std::string::npos)
        << chart;
    if (inOrder.empty()) inOrder = chart;
    EXPECT_EQ(chart, inOrder);
  }
  EXPECT_EQ(renderTimeChart(timeChartBuckets(25)), "no reports to chart\n");
}

}  // namespace
