// html_page_test.cc: the page carries its rows' top and lowest figures, no
// log text can end its script, and its size is bounded by its rows.
#include "reader/pictures/html_page.h"

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/pictures/page_assets.h"

namespace {

// Builds small logs by hand, renders them and searches the page's text for exact pieces of JSON
// and markup. rowOf makes map rows through the real mapRow, and count tallies how often a piece
// occurs. PageFigures is filled separately from the buckets, because renderPage takes the axis and
// the number of reports from it and does not work them out. Two tests stop short of rendering and
// check addressTop and the timeline's merging on the buckets themselves.
constexpr uint64_t kMiB = 0x100000;
constexpr uint64_t kGiB = 0x40000000;

// No time is passed to mapRow, so these rows carry none.
MapRow rowOf(uint64_t number, std::vector<Region> regions,
             const std::string &label = "") {
  LogReport report;
  report.number = number;
  report.label = label;
  report.regions = std::move(regions);
  return mapRow(report);
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string &text, const std::string &what) {
  size_t found = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// Each top includes its own address: an end at exactly 2 GiB keeps 2 GiB, one 0x1000 higher moves
// to 3 GiB, and anything past 4 GiB gives 0.
TEST(HtmlPage, TheTopIsTheHighestAddressRoundedToAThirtyTwoBitTop) {
  const struct {
    uint64_t highest;  // 0: no region
    uint64_t top;
  } cases[] = {
      {0, 2 * kGiB},        {0x7FFE0000, 2 * kGiB},
      {2 * kGiB, 2 * kGiB}, {2 * kGiB + 0x1000, 3 * kGiB},
      {3 * kGiB, 3 * kGiB}, {3 * kGiB + 0x1000, 4 * kGiB},
      {4 * kGiB, 4 * kGiB}, {4 * kGiB + 0x1000, 0},
      {0x7FFFFFFFF000, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.highest);
    MapBuckets buckets = mapBuckets(4);
    // This region ends at 512 MiB, so the case with no other region shows that the top does not go
    // below 2 GiB.
    buckets.add(1, rowOf(1, {{0x10000000, 0x20000000}}));
    // The guard keeps the unsigned subtraction below from wrapping. The region is 17 MiB long, as
    // listed regions are over 16 MiB.
    if (c.highest != 0)
      buckets.add(2, rowOf(2, {{c.highest - kMiB * 17, c.highest}}));
    // A row without regions must leave the top as it is.
    buckets.add(3, rowOf(3, {}));
    EXPECT_EQ(addressTop(buckets), c.top);
  }
}

TEST(HtmlPage, ATimelinePointIsTheLowestOfItsReports) {
  TimelineBuckets timeline = timelineBuckets(2);
  // The lowest figures of the first four come from different reports: 300 from report 2, 200 from
  // report 3 and 100 from report 4. Keeping any one report whole would fail.
  const TimelinePoint points[] = {
      {1, 10.0, 500, 600, 900}, {2, 20.0, 300, 700, 800},
      {3, 30.0, 400, 200, 950}, {4, 40.0, 900, 900, 100},
      {5, 50.0, 50, 60, 70},
  };
  for (const TimelinePoint &point : points) timeline.add(point.report, point);
  // An ASSERT, since the lines below index both buckets and must not run if one is absent.
  ASSERT_EQ(timeline.buckets().size(), 2u);
  const TimelinePoint &first = timeline.buckets()[0].item;
  EXPECT_EQ(timeline.buckets()[0].count, 4u);
  EXPECT_EQ(first.report, 1u);
  EXPECT_EQ(first.time, 10.0);
  EXPECT_EQ(first.largest, 300u);
  EXPECT_EQ(first.room, 200u);
  EXPECT_EQ(first.total, 100u);
  // Report 5 is lower than the rest in every figure, so it would show in the first bucket if it
  // had been merged there.
  EXPECT_EQ(timeline.buckets()[1].item.largest, 50u);
}

// The timeline's x is each point's time where every report has one, and
// its first report's number where not all do: never a mix of the two.
TEST(HtmlPage, TheTimelineIsInTimeOnlyWhereEveryReportHasOne) {
  struct Case {
    std::string name;
    bool timeAxis;
    std::string points;
  };
  const std::vector<Case> cases = {
      {"every report timed", true,
       R"("axis":"time","zone":"","zoneMinutes":0,"span":1,"points":[[100,5,6,7,1],)"
       R"([300,5,6,7,3]])"},
      {"partly timed", false,
       R"("axis":"report","zone":"","zoneMinutes":0,"span":1,"points":[[1,5,6,7,1],)"
       R"([2,5,6,7,2],[3,5,6,7,3]])"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TimelineBuckets timeline = timelineBuckets(4);
    timeline.add(1, TimelinePoint{1, 100.0, 5, 6, 7});
    // The timed case leaves report 2 out entirely, so each of its points has a time, and its last
    // point still ends in report number 3.
    if (!c.timeAxis) timeline.add(2, TimelinePoint{2, std::nullopt, 5, 6, 7});
    timeline.add(3, TimelinePoint{3, 300.0, 5, 6, 7});
    PageFigures figures;
    figures.reports = c.timeAxis ? 2 : 3;
    figures.timeAxis = c.timeAxis;
    const std::string page =
        renderPage("log", figures, timeline, mapBuckets(4));
    EXPECT_NE(page.find(c.points), std::string::npos)
        << page.substr(page.find("\"axis\""), 120);
  }
}

TEST(HtmlPage, NoTextOfALogEndsTheScriptOrBecomesMarkup) {
  // Holds a script's end and start, a comment's start, a tag, an entity and a byte that is never
  // valid in UTF-8. It is used as label, title and summary text, so it passes through both the
  // JSON and the markup escaping.
  const std::string hostile =
      "</script><script>alert(1)</script><!-- <b>&amp; \xff";
  MapBuckets map = mapBuckets(4);
  map.add(1, rowOf(1, {{0x10000000, 0x20000000}}, hostile));
  TimelineBuckets timeline = timelineBuckets(4);
  timeline.add(1, TimelinePoint{1, std::nullopt, 1, 1, 1});
  PageFigures figures;
  figures.reports = 1;
  figures.summary =
      "Lowest largest block: 256.000 MiB, report 1 (" + hostile + ":1)\n";
  const std::string page = renderPage(hostile, figures, timeline, map);
  // The markup's own two scripts, and no other.
  EXPECT_EQ(count(page, "<script"), 2u);
  EXPECT_EQ(count(page, "</script>"), 2u);
  // Measured against the markup, which may hold comments of its own.
  EXPECT_EQ(count(page, "<!--"), count(kPageMarkup, "<!--"));
  EXPECT_EQ(count(page, "<b>"), 0u);
  // The form in the title and the table, where both angle brackets are escaped.
  EXPECT_NE(page.find("&lt;/script&gt;&lt;script&gt;alert(1)"),
            std::string::npos);
  // The form in the JSON data: only the opening bracket is replaced, which is enough to keep a tag
  // from starting.
  EXPECT_NE(page.find("\\u003c/script>\\u003cscript>alert(1)"),
            std::string::npos);
  EXPECT_EQ(page.find('\xff'), std::string::npos);
  EXPECT_EQ(page.find("@@"), std::string(kPageMarkup).find("@@"));
}

TEST(HtmlPage, TheScriptCannotEndItsElement) {
  std::string script = kPageScript;
  for (char &c : script) c = static_cast<char>(std::tolower(c));
  // HTML matches tag names in any letter case, hence the lowered copy. The closing bracket is left
  // out of the search because "</script" followed by a space ends the element too.
  EXPECT_EQ(script.find("</script"), std::string::npos);
  EXPECT_EQ(script.find("<!--"), std::string::npos);
  EXPECT_EQ(script.find("@@"), std::string::npos);
  // The searches above would also pass on an empty script.
  EXPECT_GT(std::strlen(kPageScript), 1000u);
}

// The page of a log of a row's most regions, each report unlike the one
// before: as large as a page gets with 400 rows, whatever the reports.
TEST(HtmlPage, ItsSizeIsBoundedByItsRows) {
  size_t sizes[2] = {};
  for (const uint64_t reports : {uint64_t{400}, uint64_t{3200}}) {
    SCOPED_TRACE(reports);
    // 400 reports fill these rows one each; 3200 must share them, at least 8 to a row on average.
    MapBuckets map = mapBuckets(400);
    TimelineBuckets timeline = timelineBuckets(1000);
    std::vector<Region> before;
    for (uint64_t n = 1; n <= reports; ++n) {
      std::vector<Region> regions;
      // 300 regions are over kMapSpans, so each row is joined down to 256 spans. The gaps within a
      // report are all equal, so the 44 lowest are joined and the first span holds 45 regions.
      for (uint64_t i = 0; i < 300; ++i) {
        // The shift by n % 7 MiB makes each report differ from the one before it.
        const uint64_t start = 0x7F0000000000 + (i * 64 + n % 7) * kMiB;
        regions.push_back({start, start + 17 * kMiB + n});
      }
      MapRow row = rowOf(n, regions, std::string(300, 'x'));
      // mapRow leaves these two fields unset, so they are filled here; mapSpans caps the earlier
      // report's regions as it does the row's own.
      row.hasBefore = n > 1;
      row.before = mapSpans(before);
      map.add(n, std::move(row));
      timeline.add(n, TimelinePoint{n, 1e9 + static_cast<double>(n), n * kMiB,
                                    n * kMiB, n * kGiB});
      before = regions;
    }
    PageFigures figures;
    figures.reports = reports;
    figures.timeAxis = true;
    sizes[reports == 400 ? 0 : 1] =
        renderPage("log", figures, timeline, map).size();
  }
  EXPECT_LT(sizes[0], 10u * 1024 * 1024);
  // A timeline point more for each report up to 1000.
  EXPECT_LE(sizes[1], sizes[0] + 1000 * 100);
}

// Each map row says whether its report was whole, and each summary line is
// a row of the figures' table, its name apart from its text.
TEST(HtmlPage, RowsAndFiguresCarryWhatTheReportsSaid) {
  MapBuckets map = mapBuckets(4);
  const ReportStatus statuses[] = {ReportStatus::whole, ReportStatus::cutOff};
  uint64_t number = 0;
  for (const ReportStatus status : statuses) {
    LogReport report;
    report.number = ++number;
    report.status = status;
    report.regions = {{0x10000000, 0x20000000}};
    map.add(number, mapRow(report));
  }
  PageFigures figures;
  figures.reports = 2;
  // The last line has neither a name nor a closing newline, so it covers both edge cases of the
  // table.
  figures.summary = "Lowest largest block: 256 MiB, report 1\nNo name here";
  const std::string page = renderPage("log", figures, timelineBuckets(4), map);
  struct Case {
    const char *what;
    size_t count;
  };
  // The opening brace ties the first piece to the start of a row's object. The last one checks
  // that the space after the colon is dropped along with it.
  const Case cases[] = {
      {"{\"report\":1,", 1},
      {"\"whole\":true,", 1},
      {"\"whole\":false,", 1},
      {"<tr><th>Reports</th><td>2</td></tr>", 1},
      {"<tr><th>Lowest largest block</th><td>256 MiB, report 1</td></tr>", 1},
      {"<tr><td colspan=\"2\">No name here</td></tr>", 1},
      {"<td> ", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(count(page, c.what), c.count);
  }
}

// Rows that came out of time order say their stretch of time, by which the
// timeline finds them, where the page's axis is time; in order, or on an
// axis of reports, they say none.
TEST(HtmlPage, RowsOutOfTimeOrderCarryTheirStretchOfTime) {
  struct Case {
    const char *name;
    std::vector<double> times;
    bool timeAxis;
    size_t stretches;
  };
  const Case cases[] = {
      {"in time order", {100, 200, 300}, true, 0},
      {"newest first, on a time axis", {300, 100, 200}, true, 3},
      {"newest first, on an axis of reports", {300, 100, 200}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MapBuckets map = mapBuckets(4);
    TimelineBuckets timeline = timelineBuckets(4);
    uint64_t number = 0;
    for (const double at : c.times) {
      ++number;
      // The time goes to the buckets as an argument of its own; the row itself has none, so its
      // "time" stays null.
      map.add(number, rowOf(number, {{0x10000000, 0x20000000}}), at);
      timeline.add(number, TimelinePoint{number, at, 1, 1, 1}, at);
    }
    PageFigures figures;
    figures.reports = number;
    figures.timeAxis = c.timeAxis;
    const std::string page = renderPage("log", figures, timeline, map);
    // The forecast has a "from" as well, but it is off here and written as null, so only rows are
    // counted.
    EXPECT_EQ(count(page, "\"from\":"), c.stretches);
    if (c.stretches > 0) {
      // Report 2 is alone in its bucket, so its stretch begins and ends at 100.
      EXPECT_NE(page.find("\"first\":2,\"count\":1,\"from\":100,\"to\":100,"),
                std::string::npos);
      // Added as 300, 100, 200, the points come out in rising time, each still ending in its own
      // report number: 2, 3, 1.
      EXPECT_NE(page.find("\"points\":[[100,1,1,1,2],[200,1,1,1,3],"
                          "[300,1,1,1,1]]"),
                std::string::npos)
          << page.substr(page.find("\"points\""), 80);
    }
  }
}

}  // namespace
