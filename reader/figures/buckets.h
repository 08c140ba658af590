// buckets.h: a long run of reports in a fixed number of buckets, each of
// the same number of consecutive reports, as they stream past.
#ifndef TARQUELLON_READER_FIGURES_BUCKETS_H_
#define TARQUELLON_READER_FIGURES_BUCKETS_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Item>
struct Bucket {
  Item item;           // what the bucket keeps of its reports
  uint64_t first = 0;  // its first report's number
  uint64_t count = 0;  // how many reports it holds
};

// Holds at most `most` buckets. Each holds `span` reports, the last
// fewer; when all are full, neighbours are merged in pairs and span
// doubles. merge(into, from) folds a later bucket's item into an earlier
// one's (keeping the lower minimum, say), so that what a bucket keeps does
// not depend on how its reports came in.
template <typename Item, typename Merge>
class Buckets {
 public:
  Buckets(size_t most, Merge merge)
      : most_(most < 2 ? 2 : most), merge_(std::move(merge)) {}

  void add(uint64_t report, Item item) {
    if (buckets_.size() == most_ && buckets_.back().count == span_) halve();
    if (!buckets_.empty() && buckets_.back().count < span_) {
      merge_(buckets_.back().item, std::move(item));
      ++buckets_.back().count;
      return;
    }
    buckets_.push_back(Bucket<Item>{std::move(item), report, 1});
  }

  // The item that add() would merge the next one into, or null where the
  // next begins a bucket of its own: so that an item the merge would not
  // keep need not be made. Then count() in place of add().
  const Item *nextMergesInto() {
    if (buckets_.size() == most_ && buckets_.back().count == span_) halve();
    if (!buckets_.empty() && buckets_.back().count < span_) {
      return &buckets_.back().item;
    }
    return nullptr;
  }
  // add() of an item that the merge into nextMergesInto() would drop.
  void count() { ++buckets_.back().count; }

  const std::vector<Bucket<Item>> &buckets() const { return buckets_; }
  uint64_t span() const { return span_; }

 private:
  void halve() {
    size_t kept = 0;
    for (size_t i = 0; i < buckets_.size(); i += 2, ++kept) {
      Bucket<Item> bucket = std::move(buckets_[i]);
      if (i + 1 < buckets_.size()) {
        merge_(bucket.item, std::move(buckets_[i + 1].item));
        bucket.count += buckets_[i + 1].count;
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
};

#endif  // TARQUELLON_READER_FIGURES_BUCKETS_H_
