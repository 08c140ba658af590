// svg_map_test.cc: the picture's scale keeps every region in sight, what it
// keeps of a log stays bounded, and its text is safe XML.
#include "reader/pictures/svg_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

namespace {

// Renders small made-up logs and reads the SVG text back. Reports become rows through mapRow and
// MapBuckets, renderMap draws them, and helpers such as rectsOf, axisOf and sizesOn pick shapes
// and words out of the document by the exact attributes, in the exact order, that the drawing code
// writes. A change to the form of the output therefore has to be made in these helpers too.
// Expected positions are worked by hand or taken from addressScale on the same rows, with small
// tolerances because the document keeps two decimals.
constexpr uint64_t kMiB = 0x100000;
constexpr char kGreen[] = "1a9850";
constexpr char kGrey[] = "d9d9d9";  // a row's own background
constexpr char kRed[] = "d73027";   // a report that is not whole
constexpr char kLargest[] = "006837";
constexpr char kBeyond[] = "url(#beyond)";  // past a row's top

struct Rect {
  double x;
  double y;
  double width;
  double height;
};

// The picture without its legend, and the legend.
std::string mapOf(const std::string &svg) {
  // The legend's swatches carry the same fills as the rows and would be counted with them. Without
  // a legend, find gives npos and the whole document is kept.
  return svg.substr(0, svg.find("<g id=\"legend\""));
}

std::string legendOf(const std::string &svg) {
  // The first closing tag after the opening one ends the legend, which holds as long as no group
  // is nested in it.
  const size_t from = svg.find("<g id=\"legend\"");
  return from == std::string::npos
             ? ""
             : svg.substr(from, svg.find("</g>", from) - from);
}

// The rects of one fill (a colour's hex digits, or "url(#id)") that the
// picture draws, its legend aside, in the document's order.
std::vector<Rect> rectsOf(const std::string &document,
                          const std::string &fill) {
  const std::string svg = mapOf(document);
  // A colour gets its "#" here, so "1a9850" is looked for as fill="#1a9850", while "url(#beyond)"
  // is taken as it stands.
  const std::string wanted = std::string("fill=\"") +
                             (fill.rfind("url(", 0) == 0 ? "" : "#") + fill +
                             "\"";
  std::vector<Rect> rects;
  // Starting from the x attribute passes over the white background and the rect inside the hatch
  // pattern, which both begin with their width.
  for (size_t at = svg.find("<rect x="); at != std::string::npos;
       at = svg.find("<rect x=", at + 1)) {
    // A line of its own: sscanf reads to the end of what it is given.
    const std::string line = svg.substr(at, svg.find('\n', at) - at);
    Rect rect{};
    // sscanf does not count %n in its result, so 4 says only that the numbers were read. end stays
    // 0 unless the quote after the height matched too; the blank before %n then moves it to the
    // next attribute, where the fill must begin.
    int end = 0;
    if (std::sscanf(line.c_str(),
                    "<rect x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\" %n",
                    &rect.x, &rect.y, &rect.width, &rect.height, &end) == 4 &&
        end > 0 &&
        line.compare(static_cast<size_t>(end), wanted.size(), wanted) == 0) {
      rects.push_back(rect);
    }
  }
  return rects;
}

// A row for each report of these regions; whole[i] false: the report is
// not whole (all are where whole is empty).
MapBuckets bucketsOf(const std::vector<std::vector<Region>> &reports,
                     const std::vector<bool> &whole = {}) {
  // Up to 400 reports keep a row each, so tests with fewer can pair rows with reports by index.
  // One report more makes the rows stand for two.
  MapBuckets buckets = mapBuckets(400);
  for (size_t i = 0; i < reports.size(); ++i) {
    LogReport report;
    report.number = i + 1;
    report.regions = reports[i];
    // A report with this status is one the picture must mark in red.
    if (!whole.empty() && !whole[i]) report.status = ReportStatus::damaged;
    buckets.add(report.number, mapRow(report));
  }
  return buckets;
}

TEST(SvgMap, TheLinearScaleEndsAtTheTopOfTheSpace) {
  // The highest address listed, rounded up to a 32-bit process's top.
  struct Case {
    const char *name;
    uint64_t highest;
    uint64_t top;
  };
  // Each limit is tried exactly and a page past it, since a highest address equal to 2, 3 or 4 GiB
  // must not be rounded up to the next top.
  const std::vector<Case> cases = {
      {"a 2 GiB process", 0x7FFE0000, uint64_t{2} << 30},
      {"at 2 GiB", uint64_t{2} << 30, uint64_t{2} << 30},
      {"a page past 2 GiB", (uint64_t{2} << 30) + 0x1000, uint64_t{3} << 30},
      {"at 3 GiB", uint64_t{3} << 30, uint64_t{3} << 30},
      {"a page past 3 GiB", (uint64_t{3} << 30) + 0x1000, uint64_t{4} << 30},
      {"a 32-bit Linux process", 0xFF838000, uint64_t{4} << 30},
      {"at 4 GiB", uint64_t{4} << 30, uint64_t{4} << 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Region small{0x40000000, 0x40000000 + 17 * kMiB};
    // The upper region ends at the address under test and so decides the top alone.
    const MapBuckets buckets =
        bucketsOf({{small, {c.highest - 17 * kMiB, c.highest}}});
    const AddressScale scale = addressScale(buckets);
    EXPECT_TRUE(scale.linear);
    EXPECT_EQ(scale.top, c.top);
    EXPECT_DOUBLE_EQ(scale.x(0), kMapLeft);
    EXPECT_DOUBLE_EQ(scale.x(c.top), kMapLeft + kMapWidth);
    // The tightest case is 4 GiB, where a MiB takes a quarter of a pixel: 17 MiB are 4.25 pixels
    // wide.
    EXPECT_GE(scale.x(small.end) - scale.x(small.start), 4.0);
    const std::string note =
        "Address scale: linear, 0 to " + std::to_string(c.top >> 30) + " GiB.";
    EXPECT_NE(renderMap(buckets, "log").find(note), std::string::npos) << note;
  }
}

TEST(SvgMap, TheScaleNoteEndsShortOfThePanelsHeading) {
  // Every sentence the note may hold: a scale not linear, rows hatched past
  // a 32-bit report's top, a report joined, and rows of 2 reports each.
  std::vector<std::vector<Region>> reports;
  // One report more than bucketsOf has rows for, so that rows stand for two reports and the note
  // gets its sentence about that.
  for (size_t i = 0; i < 401; ++i) {
    if (i == 0) {
      reports.push_back({{0x10000000, 0x20000000}});
    } else if (i == 1) {
      std::vector<Region> many;
      // More regions than a row keeps as spans, so this report is joined. They reach 299 * 64 + 17
      // = 19153 MiB above 0x7F0000000000, past the 4096 MiB of the reports that follow; those rows
      // end short of the scale's top and are hatched.
      for (uint64_t k = 0; k < 300; ++k) {
        const uint64_t start = 0x7F0000000000 + k * 64 * kMiB;
        many.push_back({start, start + 17 * kMiB});
      }
      reports.push_back(many);
    } else {
      reports.push_back({{0x10000000, 0x20000000},
                         {0x7F0000000000, 0x7F0000000000 + 4096 * kMiB}});
    }
  }
  const std::string svg = renderMap(bucketsOf(reports), "log");
  std::vector<std::string> lines;
  std::vector<double> ys;
  const std::string open = "<text class=\"note\" x=\"10\" y=\"";
  for (size_t at = svg.find(open); at != std::string::npos;
       at = svg.find(open, at + 1)) {
    const size_t y = at + open.size();
    // stod stops at the quote that closes the attribute.
    ys.push_back(std::stod(svg.substr(y)));
    const size_t from = svg.find('>', y) + 1;
    lines.push_back(svg.substr(from, svg.find("</text>", from) - from));
  }
  // Fails here if the note's markup is no longer found, rather than letting the loop below pass
  // over nothing.
  ASSERT_GE(lines.size(), 2u) << svg.substr(0, 2000);
  std::string whole;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // 200 characters of 11-pixel sans: about 1100 pixels, short of the
    // heading at 1254.
    EXPECT_LE(lines[i].size(), 200u);
    if (i > 0) {
      EXPECT_EQ(ys[i] - ys[i - 1], 13);
    }
    // Lines break between sentences, and the break takes the place of one space. Putting it back
    // lets the sentences be looked for wherever the breaks fall.
    whole += (i > 0 ? " " : "") + lines[i];
  }
  // The third line's place, 38 + 2 * 13. A fourth would reach 77, in among the rows.
  EXPECT_LE(ys.back(), 64);
  for (const char *sentence : {"Address scale: not linear.",
                               "A report&apos;s top:", "shows them joined",
                               "Each row: the report with the smallest"}) {
    EXPECT_NE(whole.find(sentence), std::string::npos) << sentence;
  }
}

// The addresses under the map, and the x of each tick.
struct Axis {
  std::vector<std::string> labels;
  std::vector<double> ticks;
};

Axis axisOf(const std::string &svg) {
  Axis axis;
  // Size 9 tells the axis's words from the sizes on the regions, which are centred too but of size
  // 8.
  const std::string label = "font-size=\"9\" text-anchor=\"middle\">";
  for (size_t at = svg.find(label); at != std::string::npos;
       at = svg.find(label, at + 1)) {
    const size_t from = at + label.size();
    axis.labels.push_back(svg.substr(from, svg.find('<', from) - from));
  }
  const std::string path = "<path d=\"";
  // Takes the document's first path. The hatch pattern in the head has a path of its own, so this
  // suits pictures where no row is hatched.
  const size_t from = svg.find(path) + path.size();
  const std::string marks = svg.substr(from, svg.find('"', from) - from);
  for (size_t at = marks.find('M'); at != std::string::npos;
       at = marks.find('M', at + 1)) {
    // A mark reads like "M328.00,86.00v4", and stod stops at the comma, which leaves the x.
    axis.ticks.push_back(std::stod(marks.substr(at + 1)));
  }
  return axis;
}

TEST(SvgMap, TheAxisTicksEvery256MebibytesToTheTop) {
  struct Case {
    const char *name;
    uint64_t top;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      // 128 pixels apart: every tick.
      {"2 GiB",
       uint64_t{2} << 30,
       {"0x00000000", "0x10000000", "0x20000000", "0x30000000", "0x40000000",
        "0x50000000", "0x60000000", "0x70000000", "0x80000000"}},
      // 85 pixels: every other.
      {"3 GiB",
       uint64_t{3} << 30,
       {"0x00000000", "0x20000000", "0x40000000", "0x60000000", "0x80000000",
        "0xA0000000", "0xC0000000"}},
      // 64 pixels: every other.
      {"4 GiB",
       uint64_t{4} << 30,
       {"0x00000000", "0x20000000", "0x40000000", "0x60000000", "0x80000000",
        "0xA0000000", "0xC0000000", "0xE0000000", "0x100000000"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // One region that ends at the top is enough to set the scale.
    const Axis axis =
        axisOf(renderMap(bucketsOf({{{c.top - 17 * kMiB, c.top}}}), "log"));
    EXPECT_EQ(axis.labels, c.labels);
    // The tick at 0 is the one added: 2 GiB has 8 steps and 9 ticks.
    const size_t count = static_cast<size_t>(c.top / (256 * kMiB)) + 1;
    ASSERT_EQ(axis.ticks.size(), count);
    // Ticks without a label are marked as well on this scale, so each is checked against its even
    // share of the width.
    for (size_t i = 0; i < count; ++i) {
      EXPECT_NEAR(axis.ticks[i],
                  kMapLeft + kMapWidth * static_cast<double>(i) /
                                 static_cast<double>(count - 1),
                  0.005);
    }
  }
}

TEST(SvgMap, EveryRegionOfASixtyFourBitSpaceShows) {
  const uint64_t top = 0x7FFFFFFFF000;
  const std::vector<Region> regions = {
      {0x1000, 0x555555554000},
      {0x555555600000, 0x555555600000 + 17 * kMiB},
      {0x7FFFF0000000, 0x7FFFF0000000 + 17 * kMiB},
      {0x7FFFFF000000, top}};
  // The second row repeats regions of the first and so adds no stops to the scale.
  const MapBuckets buckets = bucketsOf({regions, {regions[0], regions[3]}});
  const AddressScale scale = addressScale(buckets);
  EXPECT_FALSE(scale.linear);
  double before = scale.x(0);
  for (const Region &region : regions) {
    SCOPED_TRACE(region.start);
    EXPECT_GE(scale.x(region.start), before) << "regions keep their order";
    // On a linear scale 17 MiB of this 128 TiB space would take about a ten-thousandth of a pixel.
    EXPECT_GE(scale.x(region.end) - scale.x(region.start), 8.0);
    before = scale.x(region.end);
  }
  // The last x is a sum of many rounded widths, so it may pass the right end by a hair.
  EXPECT_LE(scale.x(top), kMapLeft + kMapWidth + 1e-6);
  EXPECT_NE(renderMap(buckets, "log").find("not linear"), std::string::npos);
}

TEST(SvgMap, PastARowsTopIsHatchedOnTheScaleThatIsNotLinear) {
  const Region low{0x10000, 0x10000000};
  const Region below2G{0x40000000, 0x7FFE0000};
  const Region below4G{0xC0000000, 0xFF838000};
  // Ends below top64, so that a 64-bit row can fall short of the scale's highest address.
  const Region stack64{0x7FFFF0000000, 0x7FFFF8000000};
  const Region top64{0x7FFFF0000000, 0x7FFFFFFFF000};
  const Region wide64{0x1000, 0x555555554000};
  struct Case {
    const char *name;
    std::vector<std::vector<Region>> rows;
    std::vector<uint64_t> tops;  // each row's where hatched, else 0
  };
  // A row of at most 4 GiB is hatched from its rounded top, not from its last region's end:
  // 0x7FFE0000 gives 2 GiB. A row that lists nothing has 0 as its highest address, which rounds up
  // to 2 GiB as well. A 64-bit row is hatched from its own last end.
  const std::vector<Case> cases = {
      {"linear: none, though a row ends lower",
       {{low, below2G}, {low, below4G}},
       {0, 0}},
      {"64-bit rows ending at the highest: none",
       {{wide64, top64}, {top64}},
       {0, 0}},
      {"a 64-bit row ending lower",
       {{wide64, top64}, {wide64, stack64}},
       {0, stack64.end}},
      {"a 2 GiB process's row",
       {{wide64, top64}, {low, below2G}},
       {0, uint64_t{2} << 30}},
      // Each top a stretch's end, so that 2 to 3 GiB is a stretch's width.
      {"rows ending at 2 and 3 GiB",
       {{wide64, top64},
        {{0x40000000, 0x80000000}},
        {{0x40000000, 0xC0000000}}},
       {0, uint64_t{2} << 30, uint64_t{3} << 30}},
      {"a 4 GiB process's row",
       {{low, below4G}, {wide64, top64}},
       {uint64_t{4} << 30, 0}},
      {"a row that lists none", {{wide64, top64}, {}}, {0, uint64_t{2} << 30}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const MapBuckets buckets = bucketsOf(c.rows);
    const AddressScale scale = addressScale(buckets);
    const std::string svg = renderMap(buckets, "log");
    const std::vector<Rect> grey = rectsOf(svg, kGrey);
    const std::vector<Rect> hatched = rectsOf(svg, kBeyond);
    ASSERT_EQ(grey.size(), c.rows.size());
    // Only some rows have a hatch, so this index moves on just where one is expected; the rects
    // come in the order of the rows.
    size_t next = 0;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      const double edge =
          c.tops[i] == 0 ? kMapLeft + kMapWidth : scale.x(c.tops[i]);
      // The grey ends where the hatch begins, so the two cover the width with neither a gap nor an
      // overlap.
      EXPECT_NEAR(grey[i].x + grey[i].width, edge, 0.005);
      if (c.tops[i] == 0) continue;
      ASSERT_LT(next, hatched.size());
      // An equal y shows that the hatch belongs to this row and not to a later one.
      EXPECT_EQ(hatched[next].y, grey[i].y);
      EXPECT_NEAR(hatched[next].x, edge, 0.005);
      EXPECT_NEAR(hatched[next].x + hatched[next].width, kMapLeft + kMapWidth,
                  0.005);
      ++next;
    }
    // No hatch is left over on a row that should have none, and the head defines the pattern just
    // where some row uses it.
    EXPECT_EQ(hatched.size(), next);
    EXPECT_EQ(svg.find("<pattern id=\"beyond\"") != std::string::npos,
              next > 0);
  }
}

TEST(SvgMap, DrawsEvenAPageAtLeastOnePixelWide) {
  // On the scale to 2 GiB a page is about 0.002 of a pixel, so its width here comes from the
  // widening alone. One row by itself has the greatest height, 16.
  const MapBuckets buckets = bucketsOf({{{0x40000000, 0x40001000}}});
  const std::string svg = renderMap(buckets, "log");
  EXPECT_NE(svg.find("width=\"1.00\" height=\"16.00\" fill=\"#1a9850\""),
            std::string::npos)
      << svg;
}

TEST(SvgMap, TextIsEscapedAndValidUtf8) {
  const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char *name;
    std::string text;
    std::string escaped;
  };
  // U+FFFE is a well-formed sequence that XML 1.0 does not allow, so its three bytes give one
  // U+FFFD. A surrogate is no valid sequence at all, and its three bytes give one each.
  const std::vector<Case> cases = {
      {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"two bytes", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"a lead byte alone", "bad \xC3 byte", "bad " + kBad + " byte"},
      {"controls", "nul \x01 esc \x1B", "nul " + kBad + " esc " + kBad},
      // Where a sequence is not UTF-8, each byte is replaced, as browsers'
      // decoders do.
      {"a surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
      {"an overlong '/' in two bytes", "\xC0\xAF", kBad + kBad},
      {"an overlong '/' in three bytes", "\xE0\x80\xAF", kBad + kBad + kBad},
      {"an overlong U+007F", "\xC1\xBF", kBad + kBad},
      {"the lowest of two bytes, U+0080", "\xC2\x80", "\xC2\x80"},
      {"an overlong U+07FF", "\xE0\x9F\xBF", kBad + kBad + kBad},
      {"the lowest of three bytes, U+0800", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"U+FFFE, not a character", "\xEF\xBF\xBE", kBad},
      {"U+FFFF, not a character", "\xEF\xBF\xBF", kBad},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xmlText(c.text), c.escaped);
  }
  LogReport report;
  report.number = 1;
  report.label = "<script>&";
  MapBuckets buckets = mapBuckets(4);
  buckets.add(1, mapRow(report));
  const std::string svg = renderMap(buckets, "a&b");
  // The raw tag's absence would also hold if the label were dropped, so the escaped form is
  // required as well.
  EXPECT_EQ(svg.find("<script>"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;&amp;"), std::string::npos);
}

TEST(SvgMap, ARowsLabelIsCutAtItsEndToTheRoomLeftOfTheMap) {
  const std::string kCut = "\xE2\x80\xA6";  // U+2026
  const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
  // Repeats text of more than one byte, which the string constructor that takes a count and a char
  // cannot do.
  const auto times = [](size_t count, const std::string &text) {
    std::string repeated;
    for (size_t i = 0; i < count; ++i) repeated += text;
    return repeated;
  };
  // In hundredths of an em the room is 1860 and "#1 " takes 85 + 65 + 35 = 185. 25 digits end at
  // 185 + 1625 = 1810, and a "t" of 50 fills the room exactly. 26 digits would reach 1875 and are
  // cut; 24 end at 1745, which leaves the 100 that U+2026 needs, while 25 do not.
  struct Case {
    const char *name;
    uint64_t report;
    std::string label;
    std::string shown;  // as drawn, after "#N "
    std::string title;  // the whole, where cut
  };
  // The room is 18.6 ems at font-size 10; "#1 " takes 1.85 of them, a digit
  // or a lower-case letter 0.65, U+2026 1.
  const std::vector<Case> cases = {
      {"a time", 1, "2026-12-18 10:00:00", "2026-12-18 10:00:00", ""},
      {"as many digits as fit", 1, times(25, "0"), times(25, "0"), ""},
      {"exactly the room: whole", 1, times(25, "0") + "t", times(25, "0") + "t",
       ""},
      {"cut where U+2026 fills the room exactly", 1, times(23, "0") + "A00",
       times(23, "0") + "A" + kCut, "#1 " + times(23, "0") + "A00"},
      {"a digit more: cut with room for U+2026", 1, times(26, "0"),
       times(24, "0") + kCut, "#1 " + times(26, "0")},
      {"a longer number, less room", 123456, times(21, "a"),
       times(19, "a") + kCut, "#123456 " + times(21, "a")},
      {"as many of the widest as fit", 1, times(30, "W"), times(15, "W") + kCut,
       "#1 " + times(30, "W")},
      {"two-byte characters, cut between them", 1, times(30, "\xC3\xA9"),
       times(19, "\xC3\xA9") + kCut, "#1 " + times(30, "\xC3\xA9")},
      {"bytes that are not UTF-8, one character each", 1, times(30, "\xFF"),
       times(15, kBad) + kCut, "#1 " + times(30, kBad)},
      {"controls, one U+FFFD each", 1, times(30, "\x1B"),
       times(15, kBad) + kCut, "#1 " + times(30, kBad)},
      {"markup, whole", 1, "<&>", "&lt;&amp;&gt;", ""},
      {"markup, cut", 1, times(30, "&"), times(18, "&amp;") + kCut,
       "#1 " + times(30, "&amp;")},
      {"a time and what follows", 7,
       "2026-12-18T10:00:00.123456+01:00 worker 7: heap check",
       "2026-12-18T10:00:00.12345" + kCut,
       "#7 2026-12-18T10:00:00.123456+01:00 worker 7: heap check"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report;
    report.number = c.report;
    report.label = c.label;
    MapBuckets buckets = mapBuckets(400);
    // The number drawn comes from the report, not from this position, so 123456 can be added as
    // the first.
    buckets.add(1, mapRow(report));
    const std::string svg = renderMap(buckets, "log");
    const std::string open = "text-anchor=\"end\">";
    const size_t from = svg.find(open) + open.size();
    // A failed find gives npos, and adding the length wraps around. The same sum on the other side
    // recognises that value.
    ASSERT_NE(from, std::string::npos + open.size());
    std::string text = svg.substr(from, svg.find("</text>", from) - from);
    std::string title;
    // A label that was cut opens with its whole text as a title element. 7 and 8 are the lengths
    // of the opening and closing tags; what follows them is the text as drawn.
    if (text.rfind("<title>", 0) == 0) {
      const size_t end = text.find("</title>");
      title = text.substr(7, end - 7);
      text = text.substr(end + 8);
    }
    EXPECT_EQ(text, "#" + std::to_string(c.report) + " " + c.shown);
    // The title must be empty where the label was drawn whole.
    EXPECT_EQ(title, c.title);
  }
}

// Rows 4 pixels high (200 of them) are labelled every third row, the
// first whatever its place: 12 pixels apart at least, as a label is high.
TEST(SvgMap, RowsTooLowForEachLabelAreLabelledEveryFewRows) {
  MapBuckets buckets = mapBuckets(400);
  for (uint64_t n = 1; n <= 200; ++n) {
    LogReport report;
    report.number = n;
    report.regions = {{0x10000000, 0x20000000}};
    buckets.add(n, mapRow(report));
  }
  const std::string svg = renderMap(buckets, "log");
  std::vector<std::string> labels;
  const std::string open = "text-anchor=\"end\">";
  for (size_t at = svg.find(open); at != std::string::npos;
       at = svg.find(open, at + 1)) {
    const size_t from = at + open.size();
    labels.push_back(svg.substr(from, svg.find("</text>", from) - from));
  }
  // Labels fall on rows 1, 4, 7 and so on to 199, which is 198 / 3 + 1 = 67.
  ASSERT_EQ(labels.size(), 67u);
  // These reports have no label, so what remains is the number and the space after it.
  EXPECT_EQ(labels[0], "#1 ");
  EXPECT_EQ(labels[1], "#4 ");
  EXPECT_EQ(labels[66], "#199 ");
}

TEST(SvgMap, SpansWhosePixelsTouchAreDrawnAsOne) {
  // On the linear scale to 2 GiB a pixel is 2 MiB, and 0x08000000 is at
  // x=264.
  const Region below{0x07800000, 0x08000000};          // x=260 to 264
  // Ends in the middle of a pixel, to try the rounding on the right side of a rect.
  const Region belowMid{0x07800000, 0x08100000};       // x=260 to 264.5
  const Region page{0x08000000 - 0x1000, 0x08000000};  // drawn 1 px wide
  const auto above = [](uint64_t start) {
    return Region{start, start + 17 * kMiB / 2};  // 4.25 px
  };
  struct Case {
    const char *name;
    std::vector<Region> regions;
    // The zeros in place of y and height are not compared.
    std::vector<Rect> drawn;  // x and width
  };
  // Two spans stay apart when the later one's x, rounded down, lies past the earlier one's end
  // rounded up. After an end at 264.5, rounded up to 265, a start at 265.5 rounds down to 265 and
  // joins: the rect runs from 260 to 269.75. A start at 266 stays apart. The page just below x=264
  // is widened to about 265 and so takes in the span at 264.
  const std::vector<Case> cases = {
      {"no regions", {}, {}},
      {"touching", {below, above(0x08000000)}, {{260, 0, 8.25, 0}}},
      {"a page apart", {below, above(0x08001000)}, {{260, 0, 8.25, 0}}},
      {"a whole pixel apart",
       {below, above(0x08200000)},
       {{260, 0, 4, 0}, {265, 0, 4.25, 0}}},
      {"a pixel apart, across two pixels",
       {belowMid, above(0x08300000)},
       {{260, 0, 9.75, 0}}},
      {"a pixel and a half apart",
       {belowMid, above(0x08400000)},
       {{260, 0, 4.5, 0}, {266, 0, 4.25, 0}}},
      {"a page drawn a pixel wide touches the next",
       {page, above(0x08000000)},
       {{264, 0, 4.25, 0}}},
      {"a page at the top drawn a pixel wide within the map",
       {{0x7FFFF000, 0x80000000}},
       {{1223, 0, 1, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Rect> drawn =
        rectsOf(renderMap(bucketsOf({c.regions}), "log"), kGreen);
    // Stops here on a different count, so the loop cannot index past the expected rects.
    ASSERT_EQ(drawn.size(), c.drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(drawn[i].x, c.drawn[i].x, 0.005);
      EXPECT_NEAR(drawn[i].width, c.drawn[i].width, 0.005);
    }
  }
}

TEST(SvgMap, TheLargestBlockIsMarkedOverTheGreen) {
  // 257 regions of 17 MiB a MiB apart, but the 101st of 20 MiB and a page
  // above the 100th, so that the two are joined into one span.
  std::vector<Region> joined;
  uint64_t at = 0x10000000;
  // The bound is inclusive: one region more than a row keeps, so exactly one gap has to be joined.
  for (size_t i = 0; i <= kMapSpans; ++i) {
    const uint64_t size = (i == 100 ? 20 : 17) * kMiB;
    joined.push_back({at, at + size});
    // The page-wide gap after region 99 is the narrowest, which makes it the one that is joined.
    at += size + (i == 99 ? 0x1000 : kMiB);
  }
  LogReport listed;
  listed.regions = joined;
  // Makes sure the set-up did join two regions; otherwise the last case would show nothing about
  // joined neighbours.
  ASSERT_EQ(mapRow(listed).spans.size(), kMapSpans);
  const Region low{0x10000000, 0x20000000};
  const Region high{0x40000000, 0x60000000};
  struct Case {
    const char *name;
    std::vector<Region> regions;
    std::vector<Region> marked;
  };
  // The largest block is found by size and not by place, and of two equal blocks, here 256 MiB
  // each, the lower is marked.
  const std::vector<Case> cases = {
      {"none listed", {}, {}},
      {"the higher",
       {low, {0x30000000, 0x70000000}},
       {{0x30000000, 0x70000000}}},
      {"the lower", {high, {0x70000000, 0x71100000}}, {high}},
      {"the first of equals", {low, {0x30000000, 0x40000000}}, {low}},
      {"joined to a neighbour", joined, {joined[100]}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // One row alone, because the order check below takes the last green rect of the map, which
    // among more rows would belong to a later one.
    const MapBuckets buckets = bucketsOf({c.regions});
    const AddressScale scale = addressScale(buckets);
    const std::string svg = renderMap(buckets, "log");
    const std::vector<Rect> marks = rectsOf(svg, kLargest);
    ASSERT_EQ(marks.size(), c.marked.size());
    for (size_t i = 0; i < marks.size(); ++i) {
      // In the joined case the region's start lies inside a span and is no stop of the scale, so
      // its x is interpolated within the stretch.
      EXPECT_NEAR(marks[i].x, scale.x(c.marked[i].start), 0.005);
      // The x and the width are each rounded to two decimals, so their sum may be off by twice as
      // much.
      EXPECT_NEAR(marks[i].x + marks[i].width, scale.x(c.marked[i].end), 0.01);
    }
    // A report without regions has no mark to compare with the green.
    if (marks.empty()) continue;
    // Over the green: drawn after it, and within a green rect.
    EXPECT_GT(svg.find(kLargest), mapOf(svg).rfind(kGreen));
    bool within = false;
    for (const Rect &green : rectsOf(svg, kGreen)) {
      // One rect has to hold the whole mark; parts covered by different rects would not do.
      within = within ||
               (green.x <= marks[0].x + 0.005 &&
                marks[0].x + marks[0].width <= green.x + green.width + 0.005);
    }
    EXPECT_TRUE(within);
  }
}

// The fills and strokes of the shapes in part of a document (its lines
// that start with one of `shapes`), each once.
std::set<std::string> paintsOf(const std::string &part,
                               const std::vector<std::string> &shapes) {
  std::set<std::string> paints;
  std::istringstream lines(part);
  // Relies on each shape starting a line of its own in the document.
  for (std::string line; std::getline(lines, line);) {
    if (std::none_of(shapes.begin(), shapes.end(),
                     [&](const std::string &shape) {
                       return line.rfind(shape, 0) == 0;
                     })) {
      continue;
    }
    // The blank before the name and the quote after it keep attributes such as stroke-width from
    // matching.
    for (const char *attribute : {" fill=\"", " stroke=\""}) {
      const size_t at = line.find(attribute);
      if (at == std::string::npos) continue;
      const size_t from = at + std::strlen(attribute);
      const std::string paint = line.substr(from, line.find('"', from) - from);
      // The line through the bars has fill="none", which paints nothing and has no key.
      if (paint != "none") paints.insert(paint);
    }
  }
  return paints;
}

TEST(SvgMap, TheLegendKeysWhatThePictureDrawsAndNothingElse) {
  const Region low{0x10000, 0x10000000};
  const Region wide64{0x1000, 0x555555554000};
  const Region top64{0x7FFFF0000000, 0x7FFFFFFFF000};
  struct Case {
    const char *name;
    std::vector<std::vector<Region>> rows;
    bool whole;
    bool hatched;
  };
  // Without reports no row is drawn and the legend has no keys. A report that lists nothing still
  // draws its grey, a bar of width 0 and the line through the bars, so those three are keyed.
  const std::vector<Case> cases = {
      {"no report", {}, true, false},
      {"a report that lists none", {{}}, true, false},
      {"linear", {{low}, {low, {0x40000000, 0x7FFE0000}}}, true, false},
      {"not whole", {{low}}, false, false},
      {"64-bit", {{wide64, top64}}, true, false},
      {"64-bit, a row hatched", {{wide64, top64}, {low}}, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = renderMap(
        bucketsOf(c.rows, std::vector<bool>(c.rows.size(), c.whole)), "log");
    // The axis and the words on the map have paints that the legend does not key, so only the
    // rects and the line through the bars are gathered. The legend shows that line as a short one,
    // hence the different element below.
    const std::set<std::string> drawn =
        paintsOf(mapOf(svg), {"<rect x=", "<polyline"});
    const std::set<std::string> keyed =
        paintsOf(legendOf(svg), {"<rect x=", "<line"});
    // Keyed: what is drawn, and nothing else.
    EXPECT_EQ(keyed, drawn);
    const std::set<std::string> expected = drawn;
    EXPECT_EQ(drawn.count("#d73027"), c.whole ? 0u : 1u);
    EXPECT_EQ(drawn.count("url(#beyond)"), c.hatched ? 1u : 0u);
    // A key's words beside each swatch.
    const std::string legend = legendOf(svg);
    // Each key writes one text, and the paints are gathered without repeats, so the two counts
    // must agree.
    size_t words = 0;
    for (size_t at = legend.find("<text"); at != std::string::npos;
         at = legend.find("<text", at + 1)) {
      ++words;
    }
    EXPECT_EQ(words, expected.size());
  }
}

TEST(SvgMap, TheNotWholeMarkIsOnTheRowOfTheReportThatIsNotWhole) {
  struct Case {
    const char *name;
    std::vector<bool> whole;
  };
  const std::vector<Case> cases = {
      {"the first", {false, true, true}},
      {"the middle", {true, false, true}},
      {"the last", {true, true, false}},
      {"the first and last", {false, true, false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Identical reports, so that rows differ only in whether they are whole.
    const std::vector<std::vector<Region>> reports(c.whole.size(),
                                                   {{0x10000000, 0x20000000}});
    const std::string svg = renderMap(bucketsOf(reports, c.whole), "log");
    const std::vector<Rect> rows = rectsOf(svg, kGrey);
    ASSERT_EQ(rows.size(), c.whole.size());
    std::vector<double> expected;
    for (size_t i = 0; i < c.whole.size(); ++i) {
      // Each row draws one grey rect, in the order of the rows, so its y stands for the row's.
      if (!c.whole[i]) expected.push_back(rows[i].y);
    }
    std::vector<double> marked;
    for (const Rect &mark : rectsOf(svg, kRed)) {
      marked.push_back(mark.y);
      EXPECT_EQ(mark.height, rows[0].height);
    }
    // Exact equality holds because both sides are read from the same two-decimal text.
    EXPECT_EQ(marked, expected);
  }
}

TEST(SvgMap, WhatARowKeepsAndThePictureStayBoundedHoweverLargeTheLog) {
  // The most the picture's document takes: per row, its spans and five
  // rects more, none over 100 bytes, and a label of "#N " and its kept
  // bytes, twice (cut and whole), whose every byte may become an entity of
  // six; and the document's own text, the axis and the legend.
  constexpr size_t kRows = 400;
  // With 256 spans and 200 label bytes a row may take 26100 + 2688 + 100 = 28888 bytes. The 24 has
  // room for "#", the 20 digits a 64-bit number can have, and a space.
  constexpr size_t kMostBytes =
      kRows * ((kMapSpans + 5) * 100 + 2 * 6 * (kMapLabelBytes + 24) + 100) +
      8192;
  // A large region far above the rest, with the widest gaps beside it.
  const Region large{0x600000000000, 0x610000000000};
  struct Case {
    uint64_t reports;
    size_t regions;
  };
  // One report, one for each row, more than the rows can hold with an uneven rest of 3, and ten
  // for each row.
  const std::vector<Case> cases = {
      {1, 20000}, {kRows, 20000}, {4 * kRows + 3, 20000}, {10 * kRows, 2000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.reports) + " reports of " +
                 std::to_string(c.regions) + " regions");
    LogReport report;
    // Longer than a row keeps, and made of a character that grows when it is escaped.
    report.label = std::string(4096, '&');
    // Regions of 17 MiB and a few pages, a MiB and some pages apart.
    uint64_t at = 0x10000000;
    // Stops two short, for the two regions added after the loop.
    for (size_t i = 0; i + 2 < c.regions; ++i) {
      // The remainder shifts each start by 0 to 60 pages, so the gaps vary but are the same on
      // each run. Adding it to at, a MiB past the last end, keeps the regions rising and apart.
      const uint64_t start = at + (i * 7919 % 61) * 0x1000;
      report.regions.push_back({start, start + 17 * kMiB + i % 5 * 0x1000});
      at = report.regions.back().end + kMiB;
    }
    report.regions.push_back(large);
    // A region above the large one gives it a wide gap on both sides. Joining takes the narrowest
    // gaps first, so the large region must keep a span to itself.
    report.regions.push_back({0x700000000000, 0x700000000000 + 17 * kMiB});
    MapBuckets buckets = mapBuckets(kRows);
    for (uint64_t number = 1; number <= c.reports; ++number) {
      report.number = number;
      buckets.add(number, mapRow(report));
    }
    ASSERT_LE(buckets.buckets().size(), kRows);
    for (const auto &bucket : buckets.buckets()) {
      // The capacity and not the size, since a vector cut down from 20,000 regions could still
      // hold the memory of them all.
      EXPECT_LE(bucket.item.spans.capacity(), kMapSpans);
      EXPECT_LE(bucket.item.label.capacity(), kMapLabelBytes);
    }
    const AddressScale scale = addressScale(buckets);
    // Two ends for each span, and the 0 that the scale starts from.
    EXPECT_LE(scale.stops.size(), 2 * kMapSpans * kRows + 1);

    const std::string svg = renderMap(buckets, "log");
    EXPECT_LE(svg.size(), kMostBytes);
    const std::vector<Rect> rows = rectsOf(svg, kGrey);
    ASSERT_EQ(rows.size(), buckets.buckets().size());
    // Each row holds the same regions, so looking at the first is enough.
    const double top = rows.front().y;
    size_t inTop = 0;
    bool largeShows = false;
    for (const Rect &rect : rectsOf(svg, kGreen)) {
      if (rect.y != top) continue;
      ++inTop;
      // Both ends must match: a rect that had taken in a neighbour would begin or end elsewhere.
      largeShows = largeShows ||
                   (std::abs(rect.x - scale.x(large.start)) < 0.01 &&
                    std::abs(rect.x + rect.width - scale.x(large.end)) < 0.01);
    }
    EXPECT_LE(inTop, kMapSpans);
    EXPECT_TRUE(largeShows);
    EXPECT_NE(svg.find("joined across the narrowest gaps"), std::string::npos);
  }
}

}  // namespace

namespace {

// The sizes written on the map's regions, in the document's order: the
// largest block's last.
std::vector<std::string> sizesOn(const std::string &svg) {
  std::vector<std::string> sizes;
  const std::string map = mapOf(svg);
  // On the map this font size is used for the regions' sizes alone; the row labels have 10 and the
  // axis 9.
  const std::string mark = "font-size=\"8\"";
  for (size_t at = map.find(mark); at != std::string::npos;
       at = map.find(mark, at + 1)) {
    const size_t from = map.find('>', at) + 1;
    sizes.push_back(map.substr(from, map.find('<', from) - from));
  }
  return sizes;
}

TEST(SvgMap, WritesEachRegionsSizeOnItWhereTheScaleIsNotLinear) {
  const Region wide{0x1000, 0x555555554000};
  const Region middle{0x555555600000, 0x555555600000 + 112 * kMiB};
  const Region top{0x7FFFF0000000, 0x7FFFFFFFF000};
  // The widest region comes first by address but last here, since the largest block is written
  // after the others. The top one is a page short of 256 MiB, which the rounding hides.
  EXPECT_EQ(sizesOn(renderMap(bucketsOf({{wide, middle, top}}), "log")),
            (std::vector<std::string>{"112.0 MiB", "256.0 MiB", "85.33 TiB"}));
  // Where regions are too narrow for their sizes, the largest block's is
  // still written, and the others' are not.
  std::vector<Region> many = {wide};
  // So many stretches share the width that a region of 17 MiB gets about 2.5 pixels. Even the
  // largest gets under 5, where its nine characters and the room around them would need 9 * 5 + 4
  // = 49.
  for (uint64_t i = 0; i < 200; ++i) {
    const uint64_t start = 0x600000000000 + i * 64 * kMiB;
    many.push_back({start, start + 17 * kMiB});
  }
  EXPECT_EQ(sizesOn(renderMap(bucketsOf({many}), "log")),
            std::vector<std::string>{"85.33 TiB"});
  // On the linear scale, a region's width tells its size.
  EXPECT_EQ(sizesOn(renderMap(bucketsOf({{{0x10000, 0x10000000}}}), "log")),
            std::vector<std::string>{});
}

// A region's size is written on it where the text and 2 px either side of
// it fit, and not where the text alone would: found among regions of many
// sizes between more and fewer others.
TEST(SvgMap, ARegionsSizeIsWrittenOnlyWithRoomAroundIt) {
  constexpr double kCharWidth = 5;  // the widest a character is drawn
  const Region wide{0x1000, 0x555555554000};
  const Region top{0x7FFFF0000000, 0x7FFFFFFFF000};
  // Record that both outcomes were met, too little room and enough; the checks after the loops
  // fail if the search never reached one of them.
  bool tight = false;
  bool roomy = false;
  // Each further region adds stretches that share the same width, which narrows the middle one.
  // The search ends once both outcomes have been seen.
  for (uint64_t others = 0; others < 40 && !(tight && roomy); ++others) {
    for (uint64_t mib = 17; mib < 2048; mib += 13) {
      // Stays far smaller than the wide region, because the largest block is written whether it
      // fits or not and would show nothing.
      const Region middle{0x555555600000, 0x555555600000 + mib * kMiB};
      std::vector<Region> regions = {wide, middle};
      for (uint64_t i = 0; i < others; ++i) {
        const uint64_t start = 0x600000000000 + i * 64 * kMiB;
        regions.push_back({start, start + 17 * kMiB});
      }
      regions.push_back(top);
      const MapBuckets buckets = bucketsOf({regions});
      const AddressScale scale = addressScale(buckets);
      const std::string size = sizeText(middle.size());
      const double spare = scale.x(middle.end) - scale.x(middle.start) -
                           kCharWidth * static_cast<double>(size.size());
      // Keeps only widths near the limit of 4 pixels to spare, and leaves out those within half a
      // pixel of it, so that no check hangs on a rounding.
      if (spare < 0.5 || spare > 7.5 || (spare > 3.5 && spare < 4.5)) continue;
      SCOPED_TRACE(std::to_string(others) + " others, " + size + ", " +
                   std::to_string(spare) + " px spare");
      const std::vector<std::string> sizes = sizesOn(renderMap(buckets, "log"));
      const bool written =
          std::find(sizes.begin(), sizes.end(), size) != sizes.end();
      EXPECT_EQ(written, spare > 4);
      (spare > 4 ? roomy : tight) = true;
    }
  }
  EXPECT_TRUE(tight);
  EXPECT_TRUE(roomy);
}

// On the scale that is not linear each stretch between the spans' ends is
// as wide as 1 + the logarithm of its length: a gap of one byte still
// shows, at 1/13 of a page's.
TEST(SvgMap, EachStretchWeighsOneMoreThanTheLogarithmOfItsLength) {
  // The ends make the stops 0, 0x1000, 0x2000, 0x2001 and 0x7FFFFFFFF000, with the gap of one byte
  // between the third and the fourth.
  const MapBuckets buckets =
      bucketsOf({{{0x1000, 0x2000}, {0x2001, 0x7FFFFFFFF000}}});
  const AddressScale scale = addressScale(buckets);
  ASSERT_FALSE(scale.linear);
  ASSERT_EQ(scale.stops.size(), 5u);
  // The first stretch is a page, which weighs 1 + 12 = 13, so a thirteenth of it is the width of
  // one unit of weight. Measuring against it spares the test the sum of all weights.
  const double page = scale.x(0x1000) - scale.x(0);
  for (size_t i = 1; i < scale.stops.size(); ++i) {
    SCOPED_TRACE(scale.stops[i]);
    const double length =
        static_cast<double>(scale.stops[i] - scale.stops[i - 1]);
    // For the gap of one byte the logarithm is 0, which leaves page / 13.
    EXPECT_NEAR(scale.x(scale.stops[i]) - scale.x(scale.stops[i - 1]),
                page * (1 + std::log2(length)) / 13, 1e-9);
  }
}

}  // namespace
