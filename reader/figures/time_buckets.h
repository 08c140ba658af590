// time_buckets.h: a long run of timed reports in a fixed number of
// columns, each the same stretch of time, as they stream past.
#ifndef TARQUELLON_READER_FIGURES_TIME_BUCKETS_H_
#define TARQUELLON_READER_FIGURES_TIME_BUCKETS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The lengths a column may have, in seconds, each a whole number of the
// one before, so that columns merge whole; past the last, days double.
constexpr int64_t kColumnSeconds[] = {1,    2,    10,   20,    60,    120,  600,
                                      1200, 3600, 7200, 21600, 43200, 86400};

// Holds at most `most` columns, each `width` seconds from a whole number
// of widths since the epoch; a column no report fell in is empty. When the
// reports span more, the width grows to the next length and columns merge.
// merge(into, from) folds an item into a column's (keeping the lower
// minimum, say), so that what a column keeps does not depend on the order
// its reports came in. Times may go back: the columns reach back to them.
template <typename Item, typename Merge>
class TimeBuckets {
 public:
  TimeBuckets(size_t most, Merge merge)
      : most_(most < 2 ? 2 : most), merge_(std::move(merge)) {}

  void add(int64_t second, Item item) {
    while (!columns_.empty() && spanWith(second) > most_) widen();
    const int64_t index = floorDivide(second, width_);
    if (columns_.empty()) first_ = index;
    if (index < first_) {
      columns_.insert(columns_.begin(), static_cast<size_t>(first_ - index),
                      std::nullopt);
      first_ = index;
    }
    const auto at = static_cast<size_t>(index - first_);
    if (at >= columns_.size()) columns_.resize(at + 1);
    if (columns_[at]) {
      merge_(*columns_[at], std::move(item));
    } else {
      columns_[at] = std::move(item);
    }
  }

  const std::vector<std::optional<Item>> &columns() const { return columns_; }
  int64_t width() const { return width_; }
  // The first column's start, in seconds since the epoch.
  int64_t start() const { return first_ * width_; }

 private:
  static int64_t floorDivide(int64_t value, int64_t by) {
    return value / by - (value % by != 0 && value < 0);
  }

  // The columns from the first to the last, with second among them.
  size_t spanWith(int64_t second) const {
    const int64_t index = floorDivide(second, width_);
    const int64_t last = first_ + static_cast<int64_t>(columns_.size()) - 1;
    const int64_t low = index < first_ ? index : first_;
    const int64_t high = index > last ? index : last;
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    return span > most_ ? most_ + 1 : static_cast<size_t>(span);
  }

  void widen() {
    int64_t next = width_ * 2;
    for (const int64_t seconds : kColumnSeconds) {
      if (seconds > width_) {
        next = seconds;
        break;
      }
    }
    const int64_t factor = next / width_;
    const int64_t first = floorDivide(first_, factor);
    std::vector<std::optional<Item>> merged;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (!columns_[i]) continue;
      const auto at = static_cast<size_t>(
          floorDivide(first_ + static_cast<int64_t>(i), factor) - first);
      if (at >= merged.size()) merged.resize(at + 1);
      if (merged[at]) {
        merge_(*merged[at], std::move(*columns_[i]));
      } else {
        merged[at] = std::move(columns_[i]);
      }
    }
    columns_ = std::move(merged);
    first_ = first;
    width_ = next;
  }

  size_t most_;
  Merge merge_;
  int64_t width_ = 1;
  int64_t first_ = 0;  // the first column's number, in widths
  std::vector<std::optional<Item>> columns_;
};

#endif  // TARQUELLON_READER_FIGURES_TIME_BUCKETS_H_
