// buckets.h: a long run of reports in a fixed number of buckets, each of
// the same number of consecutive reports, as they stream past.
#ifndef TARQUELLON_READER_FIGURES_BUCKETS_H_
#define TARQUELLON_READER_FIGURES_BUCKETS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

template <typename Item>
struct Bucket {
  Item item;           // what the bucket keeps of its reports
  uint64_t first = 0;  // its first report's number (its earliest, by time)
  uint64_t count = 0;  // how many reports it holds
  // Where reports are placed by time: its earliest and latest report's, in
  // seconds since the epoch.
  double earliest = 0;
  double latest = 0;
};

// Holds at most `most` buckets. Each holds `span` reports, the last
// fewer; when all are full, neighbours are merged in pairs and span
// doubles. merge(into, from) folds a later bucket's item into an earlier
// one's (keeping the lower minimum, say), so that what a bucket keeps does
// not depend on how its reports came in.
//
// While every report comes with its time (`at`), the buckets are in time
// order whatever the order the reports come in: a report later than every
// bucket is placed as above; one whose time lies within a bucket's joins
// it; one between buckets (or before them all) is a bucket of its own in
// its place; from then on a later report is one of its own too, and
// where there are too many, neighbours are merged (compact()). Reports that
// come in time order are bucketed just as untimed ones; from the first report
// without a time, each is placed after the last bucket, in the order they come.
template <typename Item, typename Merge>
class Buckets {
 public:
  Buckets(size_t most, Merge merge)
      : most_(most < 2 ? 2 : most), merge_(std::move(merge)) {}

  void add(uint64_t report, Item item, std::optional<double> at = {}) {
    const size_t into = target(at);
    if (into == kNew) {
      buckets_.push_back(Bucket<Item>{std::move(item), report, 1,
                                      at.value_or(0), at.value_or(0)});
      if (buckets_.size() > most_) compact();
      return;
    }
    if (into == kBefore) {
      insertBefore(report, std::move(item), at.value_or(0));
      return;
    }
    merge_(buckets_[into].item, std::move(item));
    countInto(into, at);
  }

  // The item that add() would merge the next one (of time at) into, or
  // null where the next begins a bucket of its own: so that an item the
  // merge would not keep need not be made. Then count() in place of add().
  const Item *nextMergesInto(std::optional<double> at = {}) {
    pending_ = target(at);
    pendingAt_ = at;
    return pending_ < buckets_.size() ? &buckets_[pending_].item : nullptr;
  }
  // add() of an item that the merge into nextMergesInto() would drop.
  void count() { countInto(pending_, pendingAt_); }

  const std::vector<Bucket<Item>> &buckets() const { return buckets_; }
  uint64_t span() const { return span_; }
  // A report came earlier than the last bucket's latest, and was placed
  // among the buckets by its time.
  bool reordered() const { return reordered_; }

 private:
  // What target() finds besides a bucket's index: a new bucket after the
  // last, or one of its own in its place in time (insertBefore).
  static constexpr size_t kNew = static_cast<size_t>(-1);
  static constexpr size_t kBefore = static_cast<size_t>(-2);

  // Where a report of time at goes. For a new bucket after the last, the
  // buckets are first halved where they are all full.
  size_t target(const std::optional<double> &at) {
    if (!at) timed_ = false;
    if (timed_ && !buckets_.empty() && *at < buckets_.back().latest) {
      reordered_ = true;
      size_t low = 0;  // the first bucket whose latest is at or after at
      size_t high = buckets_.size() - 1;
      while (low < high) {
        const size_t middle = (low + high) / 2;
        if (buckets_[middle].latest < *at) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      if (buckets_[low].earliest <= *at) return low;
      gap_ = low;
      return kBefore;
    }
    // Once reordered, a later report is a bucket of its own too.
    if (timed_ && reordered_) return kNew;
    if (buckets_.size() == most_ && buckets_.back().count >= span_) halve();
    if (!buckets_.empty() && buckets_.back().count < span_) {
      return buckets_.size() - 1;
    }
    return kNew;
  }

  void countInto(size_t into, const std::optional<double> &at) {
    Bucket<Item> &bucket = buckets_[into];
    ++bucket.count;
    if (at && *at > bucket.latest) bucket.latest = *at;
  }

  // A bucket of its own before buckets_[gap_], which target() found.
  void insertBefore(uint64_t report, Item item, double at) {
    buckets_.insert(buckets_.begin() + static_cast<std::ptrdiff_t>(gap_),
                    Bucket<Item>{std::move(item), report, 1, at, at});
    if (buckets_.size() > most_) compact();
  }

  // Once reordered, where there is a bucket too many: neighbours merged
  // in pairs down to about 7/8 of `most`, those whose reports are fewest times
  // the stretch of time they would span first (of equal ones, the earliest), so
  // that a bucket spans a gap in time, and takes in the reports that come later
  // to fill it, only where every other would be the worse. Done at most once in
  // most / 8 reports, in place.
  void compact() {
    const size_t merges = buckets_.size() - (most_ - most_ / 8);
    costs_.clear();
    for (size_t i = 0; i + 1 < buckets_.size(); ++i) {
      costs_.push_back(
          static_cast<double>(buckets_[i].count + buckets_[i + 1].count) *
          (buckets_[i + 1].latest - buckets_[i].earliest));
    }
    chosen_ = costs_;
    const auto nth = chosen_.begin() + static_cast<std::ptrdiff_t>(merges - 1);
    std::nth_element(chosen_.begin(), nth, chosen_.end());
    const double threshold = *nth;
    size_t equal =
        merges - static_cast<size_t>(std::count_if(
                     costs_.begin(), costs_.end(),
                     [threshold](double cost) { return cost < threshold; }));
    // A bucket is merged with one neighbour at most in a pass, so that no
    // run of cheap neighbours becomes one bucket.
    size_t kept = 1;
    bool merged = false;  // buckets_[kept - 1] by this pass
    for (size_t i = 1; i < buckets_.size(); ++i) {
      const double cost = costs_[i - 1];
      const bool chosen = cost < threshold || (cost == threshold && equal > 0);
      if (chosen && !merged) {
        if (cost == threshold) --equal;
        Bucket<Item> &into = buckets_[kept - 1];
        merge_(into.item, std::move(buckets_[i].item));
        into.count += buckets_[i].count;
        into.latest = buckets_[i].latest;
        span_ = std::max(span_, into.count);
        merged = true;
      } else {
        buckets_[kept++] = std::move(buckets_[i]);
        merged = false;
      }
    }
    buckets_.resize(kept);
  }

  void halve() {
    size_t kept = 0;
    for (size_t i = 0; i < buckets_.size(); i += 2, ++kept) {
      Bucket<Item> bucket = std::move(buckets_[i]);
      if (i + 1 < buckets_.size()) {
        merge_(bucket.item, std::move(buckets_[i + 1].item));
        bucket.count += buckets_[i + 1].count;
        bucket.latest = buckets_[i + 1].latest;
      }
      buckets_[kept] = std::move(bucket);
    }
    buckets_.resize(kept);
    span_ *= 2;
  }

  size_t most_;
  Merge merge_;
  uint64_t span_ = 1;
  std::vector<Bucket<Item>> buckets_;
  bool timed_ = true;  // every report so far came with its time
  bool reordered_ = false;
  size_t gap_ = 0;
  std::vector<double> costs_;  // compact()'s, kept for their room
  std::vector<double> chosen_;
  size_t pending_ = kNew;
  std::optional<double> pendingAt_;
};

#endif  // TARQUELLON_READER_FIGURES_BUCKETS_H_
