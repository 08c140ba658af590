// svg_map_test.cc: the picture's scale keeps every region in sight, and its
// text is safe XML.
#include "reader/svg_map.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Builds reports by hand, turns each into a row with mapRow, adds the rows to buckets and checks
// the scale and SVG made from them. Regions must keep their order and a visible width, a crowded
// bucket its report with the smallest largest block, and text must come out escaped.
constexpr uint64_t kMiB = 0x100000;

MapBuckets bucketsOf(const std::vector<std::vector<Region>> &reports) {
  MapBuckets buckets = mapBuckets(400);
  uint64_t number = 0;
  for (const std::vector<Region> &regions : reports) {
    LogReport report;
    report.number = ++number;
    report.regions = regions;
    buckets.add(number, mapRow(report));
  }
  return buckets;
}

TEST(SvgMap, ASixteenMebibyteRegionShowsInAFourGibibyteSpace) {
  const Region small{0x40000000, 0x40000000 + 17 * kMiB};
  const MapBuckets buckets = bucketsOf({{small}});
  const AddressScale scale = addressScale(buckets);
  EXPECT_TRUE(scale.linear);
  EXPECT_DOUBLE_EQ(scale.x(0), kMapLeft);
  EXPECT_DOUBLE_EQ(scale.x(uint64_t{1} << 32), kMapLeft + kMapWidth);
  // On the linear scale 17 MiB of 4096 MiB across a width of 1024 comes to 4.25, just above the
  // bound.
  EXPECT_GE(scale.x(small.end) - scale.x(small.start), 4.0);
}

TEST(SvgMap, EveryRegionOfASixtyFourBitSpaceShows) {
  const uint64_t top = 0x7FFFFFFFF000;
  const std::vector<Region> regions = {
      {0x1000, 0x555555554000},
      {0x555555600000, 0x555555600000 + 17 * kMiB},
      {0x7FFFF0000000, 0x7FFFF0000000 + 17 * kMiB},
      {0x7FFFFF000000, top}};
  // The second report repeats the first and last regions, so the same region ends reach the scale
  // twice.
  const MapBuckets buckets = bucketsOf({regions, {regions[0], regions[3]}});
  const AddressScale scale = addressScale(buckets);
  EXPECT_FALSE(scale.linear);
  double before = scale.x(0);
  for (const Region &region : regions) {
    SCOPED_TRACE(region.start);
    EXPECT_GE(scale.x(region.start), before) << "regions keep their order";
    EXPECT_GE(scale.x(region.end) - scale.x(region.start), 8.0);
    before = scale.x(region.end);
  }
  EXPECT_LE(scale.x(top), kMapLeft + kMapWidth + 1e-6);
  EXPECT_NE(renderMap(buckets, "log").find("not linear"), std::string::npos);
}

TEST(SvgMap, DrawsEvenAPageAtLeastOnePixelWide) {
  // One 4 KiB page would be about 0.001 wide on the linear scale, so the 1.00 expected below can
  // only come from a minimum width.
  const MapBuckets buckets = bucketsOf({{{0x40000000, 0x40001000}}});
  const std::string svg = renderMap(buckets, "log");
  EXPECT_NE(svg.find("width=\"1.00\" height=\"16.00\" fill=\"#1a9850\""),
            std::string::npos)
      << svg;
}

TEST(SvgMap, ALongLogKeepsTheWorstReportOfEachRow) {
  // Sixteen reports in four rows put 5 to 8 in the second, where report 7, with 20 MiB against
  // 100, must win.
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

TEST(SvgMap, TextIsEscapedAndValidUtf8) {
  EXPECT_EQ(xmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(xmlText("caf\xC3\xA9"), "caf\xC3\xA9");
  // \xC3 opens a two-byte sequence, but a space cannot continue it: only the stray byte is
  // replaced and the space stays.
  EXPECT_EQ(xmlText("bad \xC3 byte"), "bad \xEF\xBF\xBD byte");
  // These control characters are valid UTF-8, yet XML 1.0 forbids them even as character
  // references.
  EXPECT_EQ(xmlText("nul \x01 esc \x1B"), "nul \xEF\xBF\xBD esc \xEF\xBF\xBD");
  // A surrogate: each byte is replaced, as browsers' decoders do.
  EXPECT_EQ(xmlText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  LogReport report;
  report.number = 1;
  report.label = "<script>&";
  MapBuckets buckets = mapBuckets(4);
  buckets.add(1, mapRow(report));
  const std::string svg = renderMap(buckets, "a&b");
  EXPECT_EQ(svg.find("<script>"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;&amp;"), std::string::npos);
}

}  // namespace
