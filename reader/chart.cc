// chart.cc: two panels of bars in plain text, one column per bucket.
#include "reader/chart.h"

#include <cstdio>
#include <vector>

#include "reader/region_line.h"

namespace {

// Draws reports as two text panels, the largest free block above the total. The bucket makers turn
// a width in characters into a number of plot columns and hand over keepLowest as the merge, so a
// column that stands for several reports shows their lowest figures. Once the caller has filled
// the buckets, a render function splits them into two series and passes each to panel, which
// scales it to its own highest value.
constexpr size_t kScaleWidth = 19;  // the widest size in MiB, and a space
constexpr size_t kMargin = kScaleWidth + 2;  // the scale and " |"
constexpr size_t kRows = 8;

size_t plotWidth(size_t columns) {
  // 80 columns leave 59 to plot and 32 leave 11; from 31 down the plot stays 10 wide, so lines can
  // then be longer than the width asked for.
  return columns > kMargin + 10 ? columns - kMargin : 10;
}

std::string scaleText(const std::string &figure) {
  // A figure wider than the scale gets no padding, since the unsigned subtraction would otherwise
  // wrap to a huge count.
  std::string text(
      kScaleWidth > figure.size() ? kScaleWidth - figure.size() : 0, ' ');
  return text + figure;
}

// One panel: a bar for each value, as high as it is against the highest.
std::string panel(const std::string &title,
                  const std::vector<uint64_t> &values) {
  uint64_t highest = 0;
  for (const uint64_t value : values) {
    if (value > highest) highest = value;
  }
  std::string text = title + "\n";
  for (size_t row = 0; row < kRows; ++row) {
    const size_t level = kRows - row;  // a bar reaches this row from below
    text += row == 0 ? scaleText(mebibytesText(highest))
                     : std::string(kScaleWidth, ' ');
    text += " |";
    for (const uint64_t value : values) {
      // The bar's height in rows, rounded up, so that any value shows.
      const double rows = highest == 0 ? 0.0
                                       : static_cast<double>(value) /
                                             static_cast<double>(highest) *
                                             static_cast<double>(kRows);
      // With 4 as the highest, a value of 1 is 2 rows high: it passes at levels 1 and 2 (2 > 1)
      // and stops at 3. A tiny value still passes level 1, being above 0.
      text += rows > static_cast<double>(level - 1) && value > 0 ? '#' : ' ';
    }
    while (text.back() == ' ') text.pop_back();
    text += "\n";
  }
  text += scaleText("0.000") + " +" + std::string(values.size(), '-') + "\n";
  return text;
}

// The two minimums are kept apart, so a merged point may take its largest from one report and its
// total from another. The order of merging does not alter the result.
void keepLowest(ChartPoint &into, ChartPoint &&from) {
  if (from.largest < into.largest) into.largest = from.largest;
  if (from.total < into.total) into.total = from.total;
}

// A column's length as words: "minute", "2 minutes".
std::string stretchText(int64_t seconds) {
  // Largest unit first, as the first that divides evenly is used: 7200 gives "2 hours", but 90
  // gives "90 seconds".
  static const struct {
    int64_t seconds;
    const char *name;
  } kUnits[] = {{86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
  for (const auto &unit : kUnits) {
    if (seconds % unit.seconds != 0) continue;
    const int64_t count = seconds / unit.seconds;
    return count == 1 ? unit.name
                      : std::to_string(count) + " " + unit.name + "s";
  }
  return std::to_string(seconds) + " seconds";
}

}  // namespace

ChartBuckets chartBuckets(size_t columns) {
  return ChartBuckets(plotWidth(columns), keepLowest);
}

TimeChartBuckets timeChartBuckets(size_t columns) {
  return TimeChartBuckets(plotWidth(columns), keepLowest);
}

std::string renderChart(const ChartBuckets &buckets) {
  std::vector<uint64_t> largest;
  std::vector<uint64_t> total;
  for (const auto &bucket : buckets.buckets()) {
    largest.push_back(bucket.item.largest);
    total.push_back(bucket.item.total);
  }
  if (largest.empty()) return "no reports to chart\n";
  const auto &all = buckets.buckets();
  // This relies on report numbers being consecutive, and on the return above, since back() needs a
  // bucket.
  const uint64_t last = all.back().first + all.back().count - 1;
  std::string each = buckets.span() == 1 ? "one report a column"
                                         : "the lowest of each " +
                                               std::to_string(buckets.span()) +
                                               " reports a column";
  std::string text = panel("Largest free block, MiB (" + each + ")", largest) +
                     panel("Total listed, MiB", total);
  text += std::string(kMargin, ' ') + "reports " +
          std::to_string(all.front().first) + " to " + std::to_string(last) +
          "\n";
  return text;
}

std::string renderTimeChart(const TimeChartBuckets &buckets,
                            const LogTime &first, const LogTime &last) {
  if (buckets.columns().empty()) return "no reports to chart\n";
  // An empty column draws no bar, as a block of 0.
  std::vector<uint64_t> largest;
  std::vector<uint64_t> total;
  for (const auto &column : buckets.columns()) {
    largest.push_back(column ? column->largest : 0);
    total.push_back(column ? column->total : 0);
  }
  const std::string each =
      "the lowest of each " + stretchText(buckets.width()) + " a column";
  std::string text = panel("Largest free block, MiB (" + each + ")", largest) +
                     panel("Total listed, MiB", total);
  // The margin puts the caption under the plot, past the scale; its times are the caller's, not
  // read from the buckets.
  text += std::string(kMargin, ' ') + isoTimeText(first) + " to " +
          isoTimeText(last) + "\n";
  return text;
}
