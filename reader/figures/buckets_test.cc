// buckets_test.cc: an item that its bucket would not keep can be counted
// rather than made, and the buckets are the same; timed reports are
// bucketed in time order however they come.
#include "reader/figures/buckets.h"

#include <algorithm>
#include <cstdint>
#include <optional>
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

// Each bucket as shown(), and its stretch of time.
std::string shownTimed(const LowestBuckets &buckets) {
  std::string text = "span " + std::to_string(buckets.span()) + ":";
  for (const auto &bucket : buckets.buckets()) {
    text += " " + std::to_string(bucket.first) + "+" +
            std::to_string(bucket.count) + "=" +
            std::to_string(bucket.item.report) + "/" +
            std::to_string(bucket.item.value) + "@" +
            std::to_string(static_cast<int>(bucket.earliest)) + "-" +
            std::to_string(static_cast<int>(bucket.latest));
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

// A report as a test sends it: its number (the order it comes in), its
// time and its value.
struct Sent {
  uint64_t report;
  double at;
  uint64_t value;
};

// Every way a timed run may come: in time order, as files named newest
// first, a log whose lines go back once, backwards, two writers in turn,
// and shuffled. The times are distinct, 7 s apart.
std::vector<std::pair<const char *, std::vector<Sent>>> orders(size_t count) {
  std::mt19937_64 random(11);
  std::vector<uint64_t> values;
  for (size_t i = 0; i < count; ++i) values.push_back(random() % 20);
  std::vector<std::pair<const char *, std::vector<size_t>>> indices(6);
  indices[0].first = "in time order";
  indices[1].first = "three files named newest first";
  indices[2].first = "a log that goes back once";
  indices[3].first = "backwards";
  indices[4].first = "two writers in turn";
  indices[5].first = "shuffled";
  const size_t third = count / 3;
  for (size_t i = 0; i < count; ++i) indices[0].second.push_back(i);
  for (size_t from : {2 * third, third, size_t{0}}) {
    const size_t to = from == 2 * third ? count : from + third;
    for (size_t i = from; i < to; ++i) indices[1].second.push_back(i);
  }
  for (size_t i = count / 2; i < count; ++i) indices[2].second.push_back(i);
  for (size_t i = 0; i < count / 2; ++i) indices[2].second.push_back(i);
  for (size_t i = count; i > 0; --i) indices[3].second.push_back(i - 1);
  for (size_t i = 0; i < (count + 1) / 2; ++i) {
    indices[4].second.push_back(i + count / 2);
    if (i < count / 2) indices[4].second.push_back(i);
  }
  indices[5].second = indices[0].second;
  std::shuffle(indices[5].second.begin(), indices[5].second.end(), random);
  std::vector<std::pair<const char *, std::vector<Sent>>> made;
  for (const auto &[name, order] : indices) {
    std::vector<Sent> sent;
    for (const size_t i : order) {
      sent.push_back(
          {sent.size() + 1, 1e9 + 7.0 * static_cast<double>(i), values[i]});
    }
    made.emplace_back(name, sent);
  }
  return made;
}

TEST(Buckets, TimedReportsAreBucketedInTimeOrderHoweverTheyCome) {
  for (const size_t count : {size_t{10}, size_t{3000}}) {
    for (const auto &[name, sent] : orders(count)) {
      for (const size_t most : {size_t{2}, size_t{3}, size_t{7}, size_t{400}}) {
        SCOPED_TRACE(std::string(name) + ", " + std::to_string(count) +
                     " reports, at most " + std::to_string(most));
        LowestBuckets added(most, keepLowest);
        LowestBuckets counted(most, keepLowest);
        for (const Sent &each : sent) {
          const Lowest item{each.report, each.value};
          added.add(item.report, item, each.at);
          const Lowest *kept = counted.nextMergesInto(each.at);
          if (kept != nullptr && !(item.value < kept->value)) {
            counted.count();
          } else {
            counted.add(item.report, item, each.at);
          }
        }
        EXPECT_EQ(shown(counted), shown(added));
        const auto &buckets = added.buckets();
        EXPECT_LE(buckets.size(), most);
        EXPECT_EQ(added.reordered(),
                  std::string(name) != "in time order" && count > 1);
        uint64_t counts = 0;
        for (size_t b = 0; b < buckets.size(); ++b) {
          SCOPED_TRACE("bucket " + std::to_string(b));
          const auto &bucket = buckets[b];
          EXPECT_LE(bucket.earliest, bucket.latest);
          if (b > 0) {
            EXPECT_LT(buckets[b - 1].latest, bucket.earliest);
          }
          // What it holds, found afresh: the reports of its stretch.
          uint64_t held = 0;
          uint64_t lowest = UINT64_MAX;
          std::optional<uint64_t> first;
          for (const Sent &each : sent) {
            if (each.at < bucket.earliest || each.at > bucket.latest) continue;
            ++held;
            lowest = std::min(lowest, each.value);
            if (each.at == bucket.earliest) first = each.report;
          }
          EXPECT_EQ(bucket.count, held);
          EXPECT_EQ(bucket.item.value, lowest);
          EXPECT_EQ(bucket.first, first.value_or(0)) << "its earliest report";
          const Sent &kept = sent[static_cast<size_t>(bucket.item.report - 1)];
          EXPECT_GE(kept.at, bucket.earliest);
          EXPECT_LE(kept.at, bucket.latest);
          EXPECT_EQ(kept.value, bucket.item.value);
          counts += bucket.count;
        }
        EXPECT_EQ(counts, count);
        // No bucket takes in the reports of a stretch it came to span
        // early: none holds more than a few times its share.
        uint64_t most_held = 0;
        for (const auto &bucket : buckets) {
          most_held = std::max(most_held, bucket.count);
        }
        EXPECT_LE(most_held, 4 * (count / buckets.size() + 1));
      }
    }
  }
}

// Where a report that comes out of time order goes, at the edges of the
// buckets' stretches: each report's time and value, in the order they come.
TEST(Buckets, AReportOutOfTimeOrderGoesWhereItsTimeLies) {
  struct Case {
    const char *name;
    size_t most;
    std::vector<std::pair<double, uint64_t>> sent;
    const char *buckets;
  };
  const Case cases[] = {
      {"at a bucket's earliest: joins it",
       400,
       {{10, 5}, {20, 5}, {30, 5}, {10, 5}},
       "span 1: 1+2=1/5@10-10 2+1=2/5@20-20 3+1=3/5@30-30"},
      {"at a bucket's latest: joins it",
       2,
       {{10, 5}, {20, 5}, {30, 5}, {20, 5}},
       "span 2: 1+3=1/5@10-20 3+1=3/5@30-30"},
      {"between two buckets: one of its own between them",
       400,
       {{10, 5}, {30, 5}, {20, 5}},
       "span 1: 1+1=1/5@10-10 3+1=3/5@20-20 2+1=2/5@30-30"},
      {"before them all: one of its own first",
       400,
       {{20, 5}, {30, 5}, {10, 5}},
       "span 1: 3+1=3/5@10-10 1+1=1/5@20-20 2+1=2/5@30-30"},
      {"one bucket too many: the two of the shortest stretch merged",
       2,
       {{10, 5}, {30, 7}, {20, 3}},
       "span 2: 1+2=3/3@10-20 2+1=2/7@30-30"},
      {"one too many: fewer reports over a longer stretch merged",
       3,
       {{10, 5}, {20, 5}, {30, 5}, {31, 5}, {50, 5}, {40, 5}},
       "span 2: 1+2=1/5@10-20 3+2=3/5@30-31 6+2=6/5@40-50"},
      {"one too many: the earliest of equal ones merged",
       3,
       {{10, 5}, {20, 5}, {40, 5}, {15, 5}},
       "span 2: 1+2=1/5@10-15 2+1=2/5@20-20 3+1=3/5@40-40"},
      {"one too many, a gap between: its neighbours kept apart",
       3,
       {{10, 5}, {11, 5}, {100, 5}, {12, 5}},
       "span 2: 1+2=1/5@10-11 4+1=4/5@12-12 3+1=3/5@100-100"},
      {"one too many, the first alone before a gap: joins no bucket past it",
       3,
       {{100, 5},
        {101, 5},
        {102, 5},
        {103, 5},
        {104, 5},
        {105, 5},
        {10, 5},
        {11, 5}},
       "span 4: 7+2=7/5@10-11 1+4=1/5@100-103 5+2=5/5@104-105"},
      {"within the last bucket, grown in order: joins it",
       2,
       {{10, 5}, {20, 5}, {30, 5}, {40, 5}, {35, 5}},
       "span 2: 1+2=1/5@10-20 3+3=3/5@30-40"},
      {"at the last bucket's latest: in order",
       2,
       {{10, 5}, {20, 5}, {30, 5}, {30, 5}, {30, 5}},
       "span 4: 1+4=1/5@10-30 5+1=5/5@30-30"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LowestBuckets buckets(c.most, keepLowest);
    uint64_t report = 0;
    for (const auto &[at, value] : c.sent) {
      ++report;
      buckets.add(report, Lowest{report, value}, at);
    }
    EXPECT_EQ(shownTimed(buckets), c.buckets);
  }
}

// Timed reports that come in time order, equal times among them, are
// bucketed as untimed ones are; from the first report without a time,
// each is placed last, in the order they come.
TEST(Buckets, InTimeOrderOrUntimedTheReportsAreBucketedAsTheyCome) {
  for (const size_t most : {size_t{2}, size_t{3}, size_t{7}, size_t{400}}) {
    SCOPED_TRACE(most);
    LowestBuckets timed(most, keepLowest);
    LowestBuckets untimed(most, keepLowest);
    for (uint64_t i = 1; i <= 1000; ++i) {
      const Lowest item{i, (i * 7919) % 23};
      timed.add(i, item, static_cast<double>(i / 3));
      untimed.add(i, item);
    }
    EXPECT_EQ(shown(timed), shown(untimed));
    EXPECT_FALSE(timed.reordered());
  }
  LowestBuckets mixed(400, keepLowest);
  mixed.add(1, Lowest{1, 5}, 100.0);
  mixed.add(2, Lowest{2, 5}, 50.0);  // placed before the first
  mixed.add(3, Lowest{3, 5});        // no time: last
  mixed.add(4, Lowest{4, 5}, 10.0);  // then in the order they come
  EXPECT_EQ(shown(mixed), "span 1: 2+1=2/5 1+1=1/5 3+1=3/5 4+1=4/5");
}

}  // namespace
