// summary_test.cc: the summary's lines over the reports added: the lowest
// largest block, first to last by time or as read, and the least room a
// limit leaves.
#include "reader/rows/summary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "reader/figures/report_figures.h"
#include "reader/time/log_time.h"

namespace {

// Describes reports by a few settings, runs them through figuresOf() and a fresh Summary, and
// compares the wording that comes out. at(), in() and limited() build the descriptions,
// summaryOf() turns a list of them into the summary's text, and both tests are tables of cases
// over it. A report's place in the list sets its number and line, so reordering a case's entries
// changes the text to expect.
constexpr uint64_t kMiB = uint64_t{1} << 20;

// What a case sets of one report added.
struct Added {
  uint64_t largestMiB = 0;  // its one region's size; 0: no region
  std::optional<int> hour;  // the time its label tells
  std::string file = "log.txt";
  std::string limits;        // its nearer limits' names, a limit on room
  uint64_t roomLeftMiB = 0;  // what the limit leaves
};

Added at(uint64_t largestMiB, std::optional<int> hour = std::nullopt) {
  Added added;
  added.largestMiB = largestMiB;
  added.hour = hour;
  return added;
}

// Renames an Added that is already made, so it wraps at() or limited() and keeps their other
// settings: in("-", at(256)) is a 256 MiB report whose place is shown as stdin.
Added in(std::string file, Added added) {
  added.file = std::move(file);
  return added;
}

// limits must not be empty, as summaryOf() takes empty names for no limit and would leave out
// roomLeftMiB. A roomLeftMiB of 0 still counts as a limit, one that leaves nothing.
Added limited(uint64_t largestMiB, std::string limits, uint64_t roomLeftMiB) {
  Added added = at(largestMiB);
  added.limits = std::move(limits);
  added.roomLeftMiB = roomLeftMiB;
  return added;
}

std::string summaryOf(const std::vector<Added> &added) {
  Summary summary;
  uint64_t number = 0;
  for (const Added &a : added) {
    LogReport report;
    report.number = ++number;
    report.file = a.file;
    report.line = 4 * number - 3;
    // A size of 0 adds no region at all rather than an empty one, which is how the cases get a
    // report with nothing in it.
    if (a.largestMiB != 0) {
      // The second value is the region's end, not its size: 256 MiB is 0x10000000 bytes, so
      // at(256) spans 0x10000000 to 0x20000000.
      report.regions.push_back({0x10000000, 0x10000000 + a.largestMiB * kMiB});
    }
    if (!a.limits.empty()) {
      report.limits.names = a.limits;
      report.limits.room = true;
      report.limits.roomLeft = a.roomLeftMiB * kMiB;
    }
    // Worked out only once the regions and limits are set, since the room to map follows from
    // both: a 64 MiB region under a limit that leaves 128 MiB is to give 64.
    ReportFigures figures = figuresOf(report, 0);
    // The time goes straight into the figures, after figuresOf() so that it is not overwritten;
    // the report's label stays empty.
    if (a.hour) {
      LogTime time;
      // Days turned into seconds, then the hour: 10 adds 36000. Every timed report shares the one
      // day, so the hours alone decide which is earlier.
      time.local = daysFromCivil(2026, 12, 18) * 86400 + *a.hour * 3600;
      figures.time = time;
    }
    summary.add(report, figures);
  }
  return summary.text();
}

TEST(Summary, TellsTheLowestAndFirstToLast) {
  struct Case {
    const char *name;
    std::vector<Added> added;
    std::string text;
  };
  // The texts are whole, so these cases also hold that no line on room follows where no limit was
  // set. Hours 11 and 10 make report 2 the first and report 1 the last. One report without a time
  // puts all of them back in the order read: with 11, none and 10 the ends are reports 1 and 3,
  // where the times alone would give 3 and 1.
  const std::vector<Case> cases = {
      {"no report", {}, "No reports.\n"},
      {"a report of no region",
       {at(0)},
       "Lowest largest block: 0.00 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 0.00 MiB (report 1) to 0.00 MiB "
       "(report 1)\n"},
      {"less at the last",
       {at(1024), at(256), at(512)},
       "Lowest largest block: 256.0 MiB, report 2 (log.txt:5)\n"
       "Largest block, first to last: 1024 MiB (report 1) to 512.0 MiB "
       "(report 3), 512.0 MiB less\n"},
      {"more at the last",
       {at(256), at(1024)},
       "Lowest largest block: 256.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 256.0 MiB (report 1) to 1024 MiB "
       "(report 2), 768.0 MiB more\n"},
      {"the first of equals the lowest",
       {at(512), at(256), at(256)},
       "Lowest largest block: 256.0 MiB, report 2 (log.txt:5)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 256.0 MiB "
       "(report 3), 256.0 MiB less\n"},
      {"a file's name not to be sent to a terminal",
       {in("\x1B[2J\xFF.log", at(256))},
       "Lowest largest block: 256.0 MiB, report 1 (\\x1B[2J\uFFFD.log:1)\n"
       "Largest block, first to last: 256.0 MiB (report 1) to 256.0 MiB "
       "(report 1)\n"},
      {"standard input",
       {in("-", at(256))},
       "Lowest largest block: 256.0 MiB, report 1 (stdin:1)\n"
       "Largest block, first to last: 256.0 MiB (report 1) to 256.0 MiB "
       "(report 1)\n"},
      {"by time where every report has one: files read newest first",
       {at(512, 11), at(1024, 10)},
       "Lowest largest block: 512.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 1024 MiB (report 2) to 512.0 MiB "
       "(report 1), 512.0 MiB less\n"},
      {"by time where every report has one: in time order",
       {at(1024, 9), at(256, 10), at(512, 11)},
       "Lowest largest block: 256.0 MiB, report 2 (log.txt:5)\n"
       "Largest block, first to last: 1024 MiB (report 1) to 512.0 MiB "
       "(report 3), 512.0 MiB less\n"},
      {"by time where every report has one: the ends in the middle",
       {at(768, 11), at(1024, 9), at(512, 12), at(256, 10)},
       "Lowest largest block: 256.0 MiB, report 4 (log.txt:13)\n"
       "Largest block, first to last: 1024 MiB (report 2) to 512.0 MiB "
       "(report 3), 512.0 MiB less\n"},
      {"of equal earliest the first read, of equal latest the last read",
       {at(512, 10), at(768, 11), at(256, 10), at(1024, 11)},
       "Lowest largest block: 256.0 MiB, report 3 (log.txt:9)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 1024 MiB "
       "(report 4), 512.0 MiB more\n"},
      {"of equal times, the first read the earliest and the last the latest",
       {at(512, 10), at(768, 10), at(1024, 10)},
       "Lowest largest block: 512.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 1024 MiB "
       "(report 3), 512.0 MiB more\n"},
      {"as read where a report has no time",
       {at(512, 11), at(1024), at(768, 10)},
       "Lowest largest block: 512.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 768.0 MiB "
       "(report 3), 256.0 MiB more\n"},
      {"as read where the last has no time, after timed reports out of order",
       {at(512, 11), at(768, 10), at(1024)},
       "Lowest largest block: 512.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 1024 MiB "
       "(report 3), 512.0 MiB more\n"},
      {"as read where no report has a time",
       {at(512), at(1024), at(768)},
       "Lowest largest block: 512.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 768.0 MiB "
       "(report 3), 256.0 MiB more\n"},
      {"as read where the first has no time",
       {at(512), at(1024, 11), at(768, 10)},
       "Lowest largest block: 512.0 MiB, report 1 (log.txt:1)\n"
       "Largest block, first to last: 512.0 MiB (report 1) to 768.0 MiB "
       "(report 3), 256.0 MiB more\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summaryOf(c.added), c.text);
  }
}

// The least room left to map, where a limit bounds it: the room the limit
// leaves, or the largest block where that is less; the first of equals;
// the limit's names made safe for a terminal.
TEST(Summary, TellsTheLeastRoomALimitLeaves) {
  struct Case {
    const char *name;
    std::vector<Added> added;
    // Empty where the summary is to have no such line.
    std::string least;  // the summary's last line
  };
  // Among several, 128 replaces 512 and the second 128 does not replace the first; the first of
  // these names RLIMIT_DATA and the other RLIMIT_AS, so the line tells which was kept. A report
  // with no region has 0 to map though its limit leaves 128 MiB, and so becomes the least.
  const std::vector<Case> cases = {
      {"no limit", {at(1024)}, ""},
      {"a limit",
       {at(1024), limited(1024, "RLIMIT_AS", 128)},
       "Least room left to map: 128.0 MiB, report 2 (log.txt:5), RLIMIT_AS\n"},
      {"the largest block less than the limit leaves",
       {limited(64, "RLIMIT_AS", 128)},
       "Least room left to map: 64.00 MiB, report 1 (log.txt:1), RLIMIT_AS\n"},
      {"the least of several, the first of equals",
       {limited(1024, "RLIMIT_AS", 512), limited(1024, "RLIMIT_DATA", 128),
        limited(1024, "RLIMIT_AS", 128), limited(1024, "RLIMIT_AS", 256)},
       "Least room left to map: 128.0 MiB, report 2 (log.txt:5), "
       "RLIMIT_DATA\n"},
      {"no room left at all",
       {limited(1024, "RLIMIT_AS", 128), limited(0, "RLIMIT_AS", 128)},
       "Least room left to map: 0.00 MiB, report 2 (log.txt:5), RLIMIT_AS\n"},
      {"names not to be sent to a terminal",
       {limited(1024, "RLIMIT_AS\x1B[2J, \xFF", 128)},
       "Least room left to map: 128.0 MiB, report 1 (log.txt:1), "
       "RLIMIT_AS\\x1B[2J, \uFFFD\n"},
      {"a file's name not to be sent to a terminal",
       {in("\x1B[2J.log", limited(1024, "RLIMIT_AS", 64))},
       "Least room left to map: 64.00 MiB, report 1 (\\x1B[2J.log:1), "
       "RLIMIT_AS\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = summaryOf(c.added);
    // The text ends in a line end, at size() - 1, so the search starts one before it and finds the
    // end of the line above. What follows is the last line with its own line end, as the expected
    // texts have it. Each case adds a report, so there are at least two lines.
    const size_t last = text.rfind('\n', text.size() - 2);
    const std::string line = text.substr(last + 1);
    // Without a limit the last line is the one on first to last, so the whole text is searched for
    // the missing words instead.
    if (c.least.empty()) {
      EXPECT_EQ(text.find("Least room"), std::string::npos) << text;
    } else {
      EXPECT_EQ(line, c.least);
    }
  }
}

}  // namespace
