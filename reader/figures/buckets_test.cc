// buckets_test.cc: an item that its bucket would not keep can be counted
// rather than made, and the buckets are the same.
#include "reader/figures/buckets.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// What a picture's row keeps: the report whose value is least, the first
// of equals.
struct Lowest {
  uint64_t report = 0;
  uint64_t value = 0;
};

// The strict < leaves the earlier report in place among equal values.
auto keepLowest = [](Lowest &into, Lowest &&from) {
  if (from.value < into.value) into = from;
};

using LowestBuckets = Buckets<Lowest, decltype(keepLowest)>;

// Puts the whole state in one string, each bucket as first+count=report/value. The "rising" case
// ends as "span 4: 1+4=1/0 5+4=5/4 9+4=9/8".
std::string shown(const LowestBuckets &buckets) {
  std::string text = "span " + std::to_string(buckets.span()) + ":";
  for (const auto &bucket : buckets.buckets()) {
    text += " " + std::to_string(bucket.first) + "+" +
            std::to_string(bucket.count) + "=" +
            std::to_string(bucket.item.report) + "/" +
            std::to_string(bucket.item.value);
  }
  return text;
}

TEST(Buckets, AnItemTheMergeWouldDropIsCountedAlone) {
  // The fixed seed gives the same values on every run.
  std::mt19937_64 random(7);
  struct Case {
    const char *name;
    size_t most;
    std::vector<uint64_t> values;
  };
  std::vector<Case> cases = {
      {"none", 4, {}},
      {"one", 4, {5}},
      {"equal values", 3, std::vector<uint64_t>(50, 9)},
      {"falling", 4, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"rising", 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const size_t most : {size_t{2}, size_t{3}, size_t{7}, size_t{400}}) {
    std::vector<uint64_t> values;
    // Only 20 different values, so ties are frequent and the choice among equals is tested too.
    for (int i = 0; i < 3000; ++i) values.push_back(random() % 20);
    cases.push_back({"random", most, values});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", at most " + std::to_string(c.most));
    LowestBuckets added(c.most, keepLowest);
    LowestBuckets counted(c.most, keepLowest);
    for (size_t i = 0; i < c.values.size(); ++i) {
      const Lowest item{i + 1, c.values[i]};
      added.add(item.report, item);
      // This must come before count(), because it may merge the buckets to make room. In "rising",
      // the sixth value finds five full buckets; they become three, and the last has room for it.
      const Lowest *kept = counted.nextMergesInto();
      // The exact opposite of keepLowest's test: an equal value would be dropped, so it is only
      // counted.
      if (kept != nullptr && !(item.value < kept->value)) {
        counted.count();
      } else {
        counted.add(item.report, item);
      }
    }
    EXPECT_EQ(shown(counted), shown(added));
  }
}

}  // namespace
