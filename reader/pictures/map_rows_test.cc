// map_rows_test.cc: what a row of the map keeps of its report, and which
// report a row of a long log keeps.
#include "reader/pictures/map_rows.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr uint64_t kMiB = 0x100000;

TEST(MapRows, ALongLogKeepsTheWorstReportOfEachRow) {
  MapBuckets buckets = mapBuckets(4);
  for (uint64_t i = 1; i <= 16; ++i) {
    LogReport report;
    report.number = i;
    const uint64_t size = (i == 7 ? 20 : 100) * kMiB;
    report.regions = {{0x10000000, 0x10000000 + size}};
    buckets.add(i, mapRow(report));
  }
  ASSERT_EQ(buckets.buckets().size(), 4u);
  EXPECT_EQ(buckets.buckets()[1].item.report, 7u);
  EXPECT_EQ(buckets.buckets()[1].item.largest, 20 * kMiB);
}

// Regions of `size` bytes from `from`, each `gap` bytes above the one
// before.
std::vector<Region> evenRegions(uint64_t from, size_t count, uint64_t size,
                                uint64_t gap) {
  std::vector<Region> regions;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t start = from + i * (size + gap);
    regions.push_back(Region{start, start + size});
  }
  return regions;
}

TEST(MapRows, AReportOfMoreRegionsThanARowKeepsIsJoinedAcrossItsNarrowestGaps) {
  const uint64_t kPage = 0x1000;
  struct Case {
    const char *name;
    std::vector<Region> regions;
    std::vector<Region> spans;
  };
  std::vector<Case> cases;
  {
    // Even regions that touch are kept apart.
    const auto listed = evenRegions(0x10000000, kMapSpans, 17 * kMiB, 0);
    cases.push_back({"as many as a row keeps: as listed", listed, listed});
  }
  {
    // One gap narrower than the rest, between regions 99 and 100.
    auto listed = evenRegions(0x10000000, kMapSpans + 1, 17 * kMiB, kMiB);
    for (size_t i = 100; i < listed.size(); ++i) {
      listed[i].start -= kPage;
      listed[i].end -= kPage;
    }
    auto spans = listed;
    spans[99].end = spans[100].end;
    spans.erase(spans.begin() + 100);
    cases.push_back({"one more: the narrowest gap joined", listed, spans});
  }
  {
    // All gaps equal: the lowest are joined, as many as make the count.
    const auto listed = evenRegions(0x10000000, 300, 17 * kMiB, kMiB);
    std::vector<Region> spans = {{listed[0].start, listed[44].end}};
    spans.insert(spans.end(), listed.begin() + 45, listed.end());
    cases.push_back({"equal gaps: the lowest joined", listed, spans});
  }
  {
    // 20,000 regions a page apart in kMapSpans runs, the runs a GiB apart:
    // each run becomes one span.
    std::vector<Region> listed;
    std::vector<Region> spans;
    uint64_t at = 0x10000000;
    for (size_t run = 0; run < kMapSpans; ++run) {
      const size_t count = 20000 / kMapSpans + (run < 20000 % kMapSpans);
      const auto regions = evenRegions(at, count, 17 * kMiB, kPage);
      listed.insert(listed.end(), regions.begin(), regions.end());
      spans.push_back({regions.front().start, regions.back().end});
      at = regions.back().end + 1024 * kMiB;
    }
    ASSERT_EQ(listed.size(), 20000u);
    cases.push_back({"20,000 in runs: one span a run", listed, spans});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report;
    report.regions = c.regions;
    const MapRow row = mapRow(report);
    EXPECT_EQ(row.spans, c.spans);
    EXPECT_EQ(row.joined, c.regions.size() > kMapSpans);
    EXPECT_EQ(row.largest, 17 * kMiB) << "the largest as listed";
  }
}

TEST(MapRows, ALongLabelIsCutBetweenCharacters) {
  const std::string kCut = "\xE2\x80\xA6";  // U+2026
  const std::string e = "\xC3\xA9";         // two bytes
  std::string twoByteCharacters;
  for (int i = 0; i < 150; ++i) twoByteCharacters += e;
  struct Case {
    const char *name;
    std::string label;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"as long as a row keeps", std::string(kMapLabelBytes, 'a'),
       std::string(kMapLabelBytes, 'a')},
      {"a byte longer", std::string(kMapLabelBytes + 1, 'a'),
       std::string(kMapLabelBytes - kCut.size(), 'a') + kCut},
      // 197 bytes of room: 98 characters of two bytes, not 98 and a half.
      {"cut inside a character", twoByteCharacters,
       twoByteCharacters.substr(0, 196) + kCut},
      {"cut after a character", "a" + twoByteCharacters,
       "a" + twoByteCharacters.substr(0, 196) + kCut},
      {"bytes that are not UTF-8 count one each", std::string(300, '\xFF'),
       std::string(197, '\xFF') + kCut},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report;
    report.label = c.label;
    EXPECT_EQ(mapRow(report).label, c.kept);
  }
}

TEST(MapRows, AJoinedRowCountsTheRegionsOfEachSpan) {
  LogReport report;
  // Rising, with gaps of 47 MiB to 431 MiB between them.
  uint64_t start = 0x600000000000;
  for (uint64_t i = 0; i < 300; ++i) {
    report.regions.push_back({start, start + 17 * kMiB});
    start += (i % 7 + 1) * 64 * kMiB;
  }
  const MapRow row = mapRow(report);
  ASSERT_TRUE(row.joined);
  ASSERT_EQ(row.joinedCounts.size(), row.spans.size());
  uint64_t sum = 0;
  size_t next = 0;
  for (size_t i = 0; i < row.spans.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(row.joinedCounts[i], 1u);
    // The span runs from its first region's start to its last one's end.
    EXPECT_EQ(row.spans[i].start, report.regions[next].start);
    next += static_cast<size_t>(row.joinedCounts[i]);
    EXPECT_EQ(row.spans[i].end, report.regions[next - 1].end);
    sum += row.joinedCounts[i];
  }
  EXPECT_EQ(sum, 300u);
  report.regions.resize(kMapSpans);
  EXPECT_TRUE(mapRow(report).joinedCounts.empty());
}

}  // namespace
