// changes_test.cc: what changed from one report to the next.
#include "reader/rows/changes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Checks the change lines at three levels: regionChanges for the wording and grouping of single
// changes, writeReportChanges for the heading, the largest block and the result, and ReportChanges
// for which report is compared with which. The expected texts are written out in full, so a change
// of wording or number format shows up here. The last test compares a run with spill against one
// without, on lists long enough to fill the buffer many times.
constexpr uint64_t kMiB = 0x100000;

// Takes both bounds in MiB, so mib(256, 512) is 0x10000000..0x20000000, the form the expected
// lines show.
Region mib(uint64_t start, uint64_t end) {
  return Region{start * kMiB, end * kMiB};
}

// The lines are compared as a whole list, so their order counts too: a group that starts at a
// lower address comes first, whichever list it is from.
TEST(RegionChanges, NamesEachChangeByWhatHappenedToWhichRegion) {
  struct Case {
    const char *name;
    std::vector<Region> before;
    std::vector<Region> after;
    std::vector<std::string> changes;
  };
  // Between a and b lies a gap of 512 MiB, so they do not fall into one group, and either can go
  // or come without the other being named.
  const Region a = mib(256, 512);
  const Region b = mib(1024, 2048);
  const std::vector<Case> cases = {
      {"nothing changed", {a, b}, {a, b}, {}},
      {"both empty", {}, {}, {}},
      {"gone", {a, b}, {b}, {"gone: 0x10000000..0x20000000 (256.000 MiB)"}},
      {"new", {b}, {a, b}, {"new: 0x10000000..0x20000000 (256.000 MiB)"}},
      {"shrunk at the end",
       {a},
       {mib(256, 496)},
       {"shrunk at the end by 16.000 MiB: 0x10000000..0x20000000 (256.000 MiB) "
        "-> 0x10000000..0x1F000000 (240.000 MiB)"}},
      {"shrunk at the start",
       {a},
       {mib(272, 512)},
       {"shrunk at the start by 16.000 MiB: 0x10000000..0x20000000 (256.000 "
        "MiB) -> 0x11000000..0x20000000 (240.000 MiB)"}},
      {"grown at the start, shrunk at the end",
       {a},
       {mib(240, 500)},
       {"grown at the start by 16.000 MiB and shrunk at the end by 12.000 MiB: "
        "0x10000000..0x20000000 (256.000 MiB) -> 0x0F000000..0x1F400000 "
        "(260.000 MiB)"}},
      {"grown at the end",
       {a},
       {mib(256, 600)},
       {"grown at the end by 88.000 MiB: 0x10000000..0x20000000 (256.000 MiB) "
        "-> 0x10000000..0x25800000 (344.000 MiB)"}},
      {"split",
       {mib(256, 1024)},
       {mib(256, 300), mib(400, 1024)},
       {"split in 2: 0x10000000..0x40000000 (768.000 MiB) -> "
        "0x10000000..0x12C00000 (44.000 MiB), 0x19000000..0x40000000 (624.000 "
        "MiB)"}},
      {"joined",
       {mib(256, 300), mib(400, 1024)},
       {mib(256, 1024)},
       {"2 joined: 0x10000000..0x12C00000 (44.000 MiB), 0x19000000..0x40000000 "
        "(624.000 MiB) -> 0x10000000..0x40000000 (768.000 MiB)"}},
      {"moved: gone and new",
       {a},
       {b},
       {"gone: 0x10000000..0x20000000 (256.000 MiB)",
        "new: 0x40000000..0x80000000 (1024.000 MiB)"}},
      {"a group that grows through both lists",
       {mib(0, 100), mib(120, 300)},
       {mib(50, 200), mib(250, 400)},
       {"2 became 2: 0x00000000..0x06400000 (100.000 MiB), "
        "0x07800000..0x12C00000 (180.000 MiB) -> 0x03200000..0x0C800000 "
        "(150.000 MiB), 0x0FA00000..0x19000000 (150.000 MiB)"}},
      {"touching is not overlapping",
       {mib(256, 512)},
       {mib(512, 768)},
       {"gone: 0x10000000..0x20000000 (256.000 MiB)",
        "new: 0x20000000..0x30000000 (256.000 MiB)"}},
      {"replaced by one that ends where it began",
       {a},
       {mib(224, 256)},
       {"new: 0x0E000000..0x10000000 (32.000 MiB)",
        "gone: 0x10000000..0x20000000 (256.000 MiB)"}},
      // One just below that overlaps it is the same region, both ends
      // moved, as every overlap is.
      {"replaced by one just below that overlaps it",
       {a},
       {Region{0x0F000000, 0x1FFFF000}},
       {"grown at the start by 16.000 MiB and shrunk at the end by 0.004 MiB: "
        "0x10000000..0x20000000 (256.000 MiB) -> 0x0F000000..0x1FFFF000 "
        "(271.996 MiB)"}},
  };
  for (const Case &c : cases) {
    // Names the case in a failure message, since all cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(regionChanges(c.before, c.after), c.changes);
  }
}

// The result and the text are checked together: false has to go with a text left exactly as it
// was.
TEST(ReportChanges, WritesTheLinesUnderTheHeadingOrNothing) {
  const Region a = mib(256, 512);
  const Region b = mib(1024, 2048);
  struct Case {
    const char *name;
    std::vector<Region> before;
    uint64_t largestBefore;
    std::vector<Region> after;
    uint64_t largestAfter;
    std::string written;  // after "kept\n"
  };
  // The first case gives its largest blocks as plain 1024 bytes, which are not printed because no
  // region changed. In the last one b stays the largest, so the line ends without a lost or gained
  // part.
  const std::vector<Case> cases = {
      {"nothing changed: no heading either", {a, b}, 1024, {a, b}, 1024, ""},
      {"lost",
       {a, b},
       1024 * kMiB,
       {a},
       256 * kMiB,
       "report 2:\n        gone: 0x40000000..0x80000000 (1024.000 MiB)\n"
       "        largest block: 1024.000 -> 256.000 MiB, 768.000 MiB lost\n"},
      {"gained",
       {a},
       256 * kMiB,
       {a, b},
       1024 * kMiB,
       "report 2:\n        new: 0x40000000..0x80000000 (1024.000 MiB)\n"
       "        largest block: 256.000 -> 1024.000 MiB, 768.000 MiB gained\n"},
      {"the largest the same",
       {a, b},
       1024 * kMiB,
       {b},
       1024 * kMiB,
       "report 2:\n        gone: 0x10000000..0x20000000 (256.000 MiB)\n"
       "        largest block: 1024.000 -> 1024.000 MiB\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The text starts with a line of its own, which shows that dropping the heading does not take
    // away what stood before it.
    std::string text = "kept\n";
    EXPECT_EQ(
        writeReportChanges(c.before, c.largestBefore, c.after, c.largestAfter,
                           "report 2:\n", ChangeText{&text, nullptr}),
        !c.written.empty());
    EXPECT_EQ(text, "kept\n" + c.written);
  }
}

// Each report is compared with the one kept before it, none for the first
// or after forget(); its changes are headed by its place where placed.
TEST(ReportChanges, ComparesEachReportWithTheOneKept) {
  LogReport first;
  first.number = 1;
  // The place in the expected heading shows this name as stdin.
  first.file = "-";
  first.line = 1;
  first.regions = {mib(256, 512), mib(1024, 2048)};
  // A copy keeps the file name, so the number, the line and the regions are what sets the two
  // reports apart.
  LogReport second = first;
  second.number = 2;
  second.line = 9;
  second.regions = {mib(256, 512)};
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed" : "not placed");
    ReportChanges changes(placed);
    std::string text;
    const ChangeText out{&text, nullptr};
    // Nothing has been kept yet, so there is nothing to compare with and no text.
    EXPECT_FALSE(changes.write(first, 1024 * kMiB, out));
    EXPECT_EQ(text, "");
    changes.keep(first, 1024 * kMiB);
    EXPECT_TRUE(changes.write(second, 256 * kMiB, out));
    EXPECT_EQ(text,
              std::string(placed ? "report 2 (stdin:9):\n" : "") +
                  "        gone: 0x40000000..0x80000000 (1024.000 MiB)\n"
                  "        largest block: 1024.000 -> 256.000 MiB, 768.000 "
                  "MiB lost\n");
    text.clear();
    // The second report is now compared with itself: write still returns true, because a report
    // was kept, but adds no text.
    changes.keep(second, 256 * kMiB);
    EXPECT_TRUE(changes.write(second, 256 * kMiB, out));
    EXPECT_EQ(text, "") << "nothing changed: no heading either";
    // After forget the result is false again, as it was for the first report, even though regions
    // were kept before.
    changes.forget();
    EXPECT_FALSE(changes.write(first, 1024 * kMiB, out));
    EXPECT_EQ(text, "");
  }
}

// However many regions change, and however long one line is, the text
// given to spill, and what is left, is what one buffer would hold.
TEST(ReportChanges, SpillsSoTheBufferStaysSmall) {
  std::vector<Region> before;
  std::vector<Region> after;
  std::vector<Region> joined;
  // Regions 32 MiB long start every 64 MiB and grow by 1 MiB, which stays short of the next start.
  // So each makes a group with its own successor, and the list gives 20000 separate lines.
  for (uint64_t i = 0; i < 20000; ++i) {
    before.push_back(mib(64 * i, 64 * i + 32));
    after.push_back(mib(64 * i, 64 * i + 33));
  }
  // One region from 0 to 1280000 MiB overlaps all of before, which makes a single line that names
  // 20000 regions. It can stay within the buffer only if spilling also happens in the middle of a
  // line.
  joined = {mib(0, 64 * 20000)};
  for (const auto *to : {&after, &joined}) {
    SCOPED_TRACE(to == &after ? "each region grown" : "all joined in one");
    std::string whole;
    // Without spill the whole output gathers in one string, the measure for the run below.
    writeReportChanges(before, 32 * kMiB, *to, 33 * kMiB, "",
                       ChangeText{&whole, nullptr});
    std::string spilled;
    size_t largest = 0;
    std::string text;
    // Stands in for an output: it notes the largest piece it is handed, keeps the text in order
    // and empties the buffer, as spill must.
    const ChangeText out{&text, [&](std::string *full) {
                           largest = std::max(largest, full->size());
                           spilled += *full;
                           full->clear();
                         }};
    EXPECT_TRUE(writeReportChanges(before, 32 * kMiB, *to, 33 * kMiB, "", out));
    // Makes sure the output is over 655360 bytes, so the buffer has to be handed over several
    // times for the limits below to hold.
    EXPECT_GT(whole.size(), 10 * ChangeText::kSpillBytes);
    EXPECT_EQ(spilled + text, whole);
    // The size is tested after a region is written, so a piece may run over the limit by the text
    // since the last check; 200 bytes leave room for that.
    EXPECT_LE(largest, ChangeText::kSpillBytes + 200);
    EXPECT_LE(text.size(), ChangeText::kSpillBytes + 200);
  }
}

}  // namespace
