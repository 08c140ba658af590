// chart.cc: two panels of bars in plain text, one column per bucket.
#include "reader/pictures/chart.h"

#include <cstdio>
#include <vector>

#include "reader/text/person_size.h"

namespace {

constexpr size_t kScaleWidth = 13;           // the widest size, and a space
constexpr size_t kMargin = kScaleWidth + 2;  // the scale and " |"
constexpr size_t kRows = 8;

size_t plotWidth(size_t columns) {
  return columns > kMargin + 10 ? columns - kMargin : 10;
}

std::string scaleText(const std::string &figure) {
  std::string text(
      kScaleWidth > figure.size() ? kScaleWidth - figure.size() : 0, ' ');
  return text + figure;
}

// Where a panel's axis starts: 0, or where every value lies far above 0
// (their spread under a quarter of the lowest) a round size under the lowest,
// so that their change can be seen: a multiple of the largest 1, 2 or 5 times
// a power of ten MiB that is at most the spread. Where every value is the
// same and more than a 32-bit process holds (a 64-bit process's total,
// report after report), the step is at most a thousandth of it; a value a
// 32-bit process may hold keeps its bars from 0.
uint64_t axisFloor(uint64_t lowest, uint64_t highest) {
  const uint64_t spread = highest - lowest;
  if (spread >= lowest / 4) return 0;
  if (spread == 0 && lowest <= uint64_t{4} << 30) return 0;
  const uint64_t reach = spread > 0 ? spread : lowest / 1000;
  uint64_t step = uint64_t{1} << 20;
  for (uint64_t power = step; power <= reach / 10; power *= 10) {
    for (const uint64_t times : {uint64_t{1}, uint64_t{2}, uint64_t{5}}) {
      if (power * times <= reach) step = power * times;
    }
  }
  return (lowest - 1) / step * step;
}

// One panel: a bar for each value, as high as it is above the axis's floor
// against the highest.
std::string panel(const std::string &title,
                  const std::vector<uint64_t> &values) {
  uint64_t highest = 0;
  uint64_t lowest = UINT64_MAX;
  for (const uint64_t value : values) {
    if (value > highest) highest = value;
    // An empty column of a chart over time is 0 and draws no bar.
    if (value > 0 && value < lowest) lowest = value;
  }
  const uint64_t floor = lowest == UINT64_MAX ? 0 : axisFloor(lowest, highest);
  std::string text = title;
  if (floor > 0) text += ", the axis from " + sizeText(floor) + ", not 0";
  text += "\n";
  // Where the top and the floor read the same, the top is written as how far
  // it lies above the floor.
  std::string top = sizeText(highest);
  if (floor > 0 && top == sizeText(floor))
    top = "+" + sizeText(highest - floor);
  for (size_t row = 0; row < kRows; ++row) {
    const size_t level = kRows - row;  // a bar reaches this row from below
    text += row == 0 ? scaleText(top) : std::string(kScaleWidth, ' ');
    text += " |";
    for (const uint64_t value : values) {
      // The bar's height in rows, rounded up, so that any value shows.
      const double rows = highest <= floor || value <= floor
                              ? 0.0
                              : static_cast<double>(value - floor) /
                                    static_cast<double>(highest - floor) *
                                    static_cast<double>(kRows);
      text += rows > static_cast<double>(level - 1) ? '#' : ' ';
    }
    while (text.back() == ' ') text.pop_back();
    text += "\n";
  }
  text += scaleText(sizeText(floor)) + " +" + std::string(values.size(), '-') +
          "\n";
  return text;
}

void keepLowest(ChartPoint &into, ChartPoint &&from) {
  if (from.largest < into.largest) into.largest = from.largest;
  if (from.total < into.total) into.total = from.total;
}

// A column's length as words: "minute", "2 minutes".
std::string stretchText(int64_t seconds) {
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

void TimeChartBuckets::add(const LogTime &time, const ChartPoint &point) {
  add(time.instant(), point);
  if (!earliest_ || time.instantSeconds() < earliest_->instantSeconds()) {
    earliest_ = time;
  }
  if (!latest_ || !(time.instantSeconds() < latest_->instantSeconds())) {
    latest_ = time;
  }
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
  const uint64_t last = all.back().first + all.back().count - 1;
  std::string each = buckets.span() == 1 ? "one report a column"
                                         : "the lowest of each " +
                                               std::to_string(buckets.span()) +
                                               " reports a column";
  std::string text = panel("Largest free block (" + each + ")", largest) +
                     panel("Total listed", total);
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
  std::string text = panel("Largest free block (" + each + ")", largest) +
                     panel("Total listed", total);
  text += std::string(kMargin, ' ') + isoTimeText(first) + " to " +
          isoTimeText(last) + "\n";
  return text;
}

std::string renderTimeChart(const TimeChartBuckets &buckets) {
  if (!buckets.earliest()) return "no reports to chart\n";
  return renderTimeChart(buckets, *buckets.earliest(), *buckets.latest());
}
