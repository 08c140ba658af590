// region_walk_test.cc: the report's walk over a scripted address space.
#include "survey/region_walk.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/report_words.h"
#include "tests/report_lines.h"
#include "tests/report_taker.h"

namespace {

// One scripted answer; ok false means no answer can be had.
struct Scripted {
  uintptr_t size;
  bool isFree;
  // An answer written with two values can be had, as ok defaults to true. In {0, true, false} the
  // size and the flag are fillers: scriptedRegionAt returns before it reads them.
  bool ok = true;
};

struct Script {
  std::vector<Scripted> answers;
  // The addresses asked about, in order, the one that got no answer included. The length is also
  // the index of the next answer, so a Script serves one walk and each report needs a fresh one.
  std::vector<uintptr_t> asked;
};

bool scriptedRegionAt(void *context, uintptr_t address, RegionAnswer *answer) {
  auto *script = static_cast<Script *>(context);
  // Taken before the push, so the first query gets answers[0]. Answers go out by turn and not by
  // address: a walk that asks about a wrong address still gets the next answer, and shows itself
  // in the addresses printed or in asked.
  const size_t index = script->asked.size();
  script->asked.push_back(address);
  // A query past the script's end fails as one with ok false does, so a script need not cover the
  // space up to its end: the walk then stops short at the address after its last answer.
  if (index >= script->answers.size() || !script->answers[index].ok) {
    return false;
  }
  *answer =
      RegionAnswer{script->answers[index].size, script->answers[index].isFree};
  return true;
}

void describeScripted(void * /*context*/, char *text, size_t size) {
  std::snprintf(text, size, "the script has no answer");
}

struct WalkCase {
  const char *name;
  uintptr_t lowest;
  uintptr_t end;
  std::vector<Scripted> answers;
  std::string lines;  // between the opening and closing lines
  // How many times regionAt is asked, a failed query included. It shows that the walk stops where
  // it must: the zero-size case scripts a third answer and expects 2 queries.
  size_t queries;
  std::string fault;  // empty: the report is whole
};

// The report over a scripted space.
Report report(uintptr_t lowest, uintptr_t end, Script *script) {
  const RegionSource source{lowest, end, script, scriptedRegionAt,
                            describeScripted};
  return takeReport([&source](SurveyNotes *notes) {
    return reportFreeRegions(source, notes);
  });
}

TEST(RegionWalk, PrintsFreeRegionsAboveSixteenMebibytes) {
  // An odd end, one below 0x80000000. Scripts that fill the space end their last region at
  // 0x80000000, past this end, and the walk takes that as having reached it.
  const uintptr_t top32 = 0x7fffffff;
  const char *const noAnswer = "the script has no answer";
  // 64 MiB below the top of the address type, so that adding 64 MiB gives exactly 0. The walk
  // tests for next < cursor, so this counts as a wrap just as 128 MiB does, which lands on 64 MiB.
  const uintptr_t nearTop = UINTPTR_MAX - 64 * kMiB + 1;
  // Each address follows from the sizes before it. In the first case 16 MiB from 0x10000 ends at
  // 0x01010000 and is not over the threshold; the reserved page ends at 0x01011000, where the
  // listed run starts; 16 MiB and a page more end at 0x02012000, where the failed answer stops the
  // walk. The size, 16.0039 MiB, prints as 16.004.
  const std::vector<WalkCase> cases = {
      {"exactly 16 MiB is not listed, one page more is",
       0x10000,
       top32,
       {{16 * kMiB, true},
        {kPage, false},
        {16 * kMiB + kPage, true},
        {0, true, false}},
       "  16.004Mb available from 0x01011000 to 0x02012000\n",
       4,
       stopsShortAt(0x02012000, noAnswer)},
      {"reserved and committed regions are never listed",
       0x10000,
       top32,
       {{0x40000000, false}, {0x3fff0000, false}},
       "",
       2,
       ""},
      {"no big free region gives just the two lines",
       0x10000,
       top32,
       {{kPage, true},
        {kPage, false},
        {16 * kMiB, true},
        {0x80000000 - 0x1012000, false}},
       "",
       4,
       ""},
      {"lowest at the end asks nothing", 0x10000, 0x10000, {}, "", 0, ""},
      {"lowest above the end asks nothing", 0x20000, 0x10000, {}, "", 0, ""},
      {"low addresses pad to eight upper-case digits",
       0x1000,
       top32,
       {{0xabc0000 - 0x1000, true}, {0x10000, false}, {0, true, false}},
       "  171.746Mb available from 0x00001000 to 0x0ABC0000\n",
       3,
       stopsShortAt(0x0abd0000, noAnswer)},
      {"the end is the first byte after; lines rise with the walk",
       0x10000,
       top32,
       {{40 * kMiB, true}, {kPage, false}, {17 * kMiB, true}, {0, true, false}},
       "  40.000Mb available from 0x00010000 to 0x02810000\n"
       "  17.000Mb available from 0x02811000 to 0x03911000\n",
       4,
       stopsShortAt(0x03911000, noAnswer)},
      {"the size is not clipped at the end",
       0x10000,
       0x2000000,
       {{64 * kMiB, true}},
       "  64.000Mb available from 0x00010000 to 0x04010000\n",
       1,
       ""},
      {"adjacent free answers are one region",
       0x10000,
       0x10000 + 20 * kMiB + kPage,
       {{10 * kMiB, true}, {10 * kMiB, true}, {kPage, false}},
       "  20.000Mb available from 0x00010000 to 0x01410000\n",
       3,
       ""},
      {"pieces of 16 MiB each make a region that is listed",
       0x10000,
       0x10000 + 32 * kMiB,
       {{16 * kMiB, true}, {16 * kMiB, true}},
       "  32.000Mb available from 0x00010000 to 0x02010000\n",
       2,
       ""},
      {"free, then reserved, then free stays two",
       0x10000,
       0x10000 + 40 * kMiB + kPage,
       {{20 * kMiB, true}, {kPage, false}, {20 * kMiB, true}},
       "  20.000Mb available from 0x00010000 to 0x01410000\n"
       "  20.000Mb available from 0x01411000 to 0x02811000\n",
       3,
       ""},
      {"a free run that ends at the end",
       0x10000,
       0x10000 + 40 * kMiB,
       {{8 * kMiB, true}, {32 * kMiB, true}},
       "  40.000Mb available from 0x00010000 to 0x02810000\n",
       2,
       ""},
      {"a zero-size answer ends the walk",
       0x10000,
       top32,
       {{20 * kMiB, true}, {0, true}, {20 * kMiB, true}},
       "  20.000Mb available from 0x00010000 to 0x01410000\n",
       2,
       stopsShortAt(0x01410000, "the region there has a size of 0")},
      {"a failed answer ends the walk",
       0x10000,
       top32,
       {{kPage, false}, {0, true, false}, {20 * kMiB, true}},
       "",
       2,
       stopsShortAt(0x00011000, noAnswer)},
      {"a free run cut short is printed as far as it was found",
       0x10000,
       top32,
       {{10 * kMiB, true}, {10 * kMiB, true}, {0, true, false}},
       "  20.000Mb available from 0x00010000 to 0x01410000\n",
       3,
       stopsShortAt(0x01410000, noAnswer)},
      {"a last region of one byte, just below the end, is asked for",
       0x10000,
       0x10000 + 20 * kMiB + 1,
       {{20 * kMiB, true}, {1, false}},
       "  20.000Mb available from 0x00010000 to 0x01410000\n",
       2,
       ""},
      {"an answer that wraps past the top ends the walk unprinted",
       nearTop,
       UINTPTR_MAX,
       {{128 * kMiB, true}, {20 * kMiB, true}},
       "",
       1,
       stopsShortAt(nearTop,
                    "the region there runs past the top of the address space")},
      {"an answer that ends exactly at the top of the address type ends it",
       nearTop,
       UINTPTR_MAX,
       {{64 * kMiB, true}},
       "",
       1,
       stopsShortAt(nearTop,
                    "the region there runs past the top of the address space")},
  };
  for (const WalkCase &c : cases) {
    SCOPED_TRACE(c.name);
    Script script{c.answers, {}};
    const Report taken = report(c.lowest, c.end, &script);
    // Compared in the cut-short cases too: the closing line is printed however the walk ends.
    EXPECT_EQ(taken.printed, reportOf(c.lines));
    EXPECT_EQ(taken.whole, c.fault.empty());
    EXPECT_EQ(taken.fault, c.fault);
    EXPECT_EQ(script.asked.size(), c.queries);
    // The two cases with lowest at or above the end ask nothing, and front() of an empty vector is
    // undefined.
    if (!script.asked.empty()) {
      EXPECT_EQ(script.asked.front(), c.lowest);
    }
  }
}

// A source that cannot describe why it has no answer: the walk says so in
// its own words.
TEST(RegionWalk, TellsANoAnswerTheSourceCannotDescribe) {
  // The free run takes the cursor from 0x10000 to 0x01410000, where the second query fails. With a
  // null describeNoAnswer, the reason describeEnd starts out with is the one that stands.
  Script script{{{20 * kMiB, true}, {0, true, false}}, {}};
  const RegionSource source{0x10000, 0x7fffffff, &script, scriptedRegionAt,
                            nullptr};
  const Report taken = takeReport([&source](SurveyNotes *notes) {
    return reportFreeRegions(source, notes);
  });
  EXPECT_FALSE(taken.whole);
  EXPECT_EQ(taken.fault,
            stopsShortAt(0x01410000, "no answer for the region there"));
  EXPECT_EQ(taken.printed,
            reportOf("  20.000Mb available from 0x00010000 to 0x01410000\n"));
}

// The figure the nearer-limit alert weighs a limit against.
TEST(RegionWalk, KeepsTheLargestRegionListedWhereverItLies) {
  struct Case {
    const char *name;
    std::vector<Scripted> answers;
    // 0 where no run is over 16 MiB: only a run that is listed counts, not the largest one found.
    uintptr_t largest;
  };
  const std::vector<Case> cases = {
      {"the largest first",
       {{40 * kMiB, true}, {kPage, false}, {17 * kMiB, true}},
       40 * kMiB},
      {"the largest last",
       {{17 * kMiB, true}, {kPage, false}, {40 * kMiB, true}},
       40 * kMiB},
      {"the largest between",
       {{17 * kMiB, true},
        {kPage, false},
        {40 * kMiB, true},
        {kPage, false},
        {20 * kMiB, true},
        {kPage, false}},
       40 * kMiB},
      {"a run of pieces",
       {{17 * kMiB, true},
        {kPage, false},
        {10 * kMiB, true},
        {10 * kMiB, true}},
       20 * kMiB},
      {"nothing over 16 MiB", {{16 * kMiB, true}, {kPage, false}}, 0},
      {"a run cut short by a failed answer",
       {{17 * kMiB, true}, {kPage, false}, {30 * kMiB, true}, {0, true, false}},
       30 * kMiB},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Script script{c.answers, {}};
    // The scripts end far below 0x7fffffff, so each of these walks is cut short. The figure must
    // hold all the same, as a run still open then is listed after the loop.
    EXPECT_EQ(report(0x10000, 0x7fffffff, &script).largest, c.largest);
  }
}

// The writes a report makes, as a test's output records them.
struct WriteRecord {
  std::vector<std::string> writes;  // what each flush sent on
  std::string pending;
  int begun = 0;
  int ended = 0;
  bool wroteOutside = false;  // a line before begin or after end
};

// The lambdas capture nothing and reach the record through the context pointer, so the record must
// outlive the report. No takeNote is named here; the report's writer calls that one only where it
// is not null.
ReportOutput recordedOutput(WriteRecord *record) {
  const auto sendOn = [](void *context) {
    auto *r = static_cast<WriteRecord *>(context);
    // A flush with nothing pending records no write, so each recorded write has a last byte for
    // the test to look at.
    if (!r->pending.empty()) r->writes.push_back(r->pending);
    r->pending.clear();
  };
  return {record,
          [](void *context) { ++static_cast<WriteRecord *>(context)->begun; },
          [](void *context, const char *line, size_t size) {
            auto *r = static_cast<WriteRecord *>(context);
            if (r->begun != 1 || r->ended != 0) r->wroteOutside = true;
            r->pending.append(line, size);
          },
          sendOn,
          [](void *context) {
            auto *r = static_cast<WriteRecord *>(context);
            // The end sends on what is left, as the report's writer does not flush before it: a
            // report that fits in one write is recorded here alone.
            if (!r->pending.empty()) r->writes.push_back(r->pending);
            r->pending.clear();
            ++r->ended;
          }};
}

// A script whose report, as printed, is bytes long: free regions of 17 MiB
// (lines of 53 bytes, with addresses of nine digits above 4 GiB), some of
// 100 MiB (a byte more each), a reserved page after each.
Script scriptOfReportSize(size_t bytes) {
  // Each sizeof counts the text's NUL, which stands for the newline that the report puts after the
  // words.
  const size_t fixed = sizeof kOpeningWords + sizeof kClosingWords;
  const size_t regions = (bytes - fixed) / 53;
  // The bytes that whole lines of 53 leave over, made up by as many lines of 54: "100.000" is one
  // character longer than "17.000". This needs at least as many regions as bytes left over.
  const size_t longer = (bytes - fixed) % 53;
  Script script;
  for (size_t i = 0; i < regions; ++i) {
    script.answers.push_back({(i < longer ? 100 : 17) * kMiB, true});
    // Without the reserved page, neighbouring free answers would join into one region with one
    // line.
    script.answers.push_back({kPage, false});
  }
  return script;
}

// Several processes append reports to one log: each write lands whole, so
// a report of up to 64 KiB leaves in one write, a longer one in writes of
// at most 64 KiB that each end at a line's end.
TEST(RegionWalk, WritesAtMostSixtyFourKibibytesAtATimeEndingAtLineEnds) {
  // 64 KiB take some 1200 lines, and at 17 MiB or more a region that is about 20 GiB of addresses.
  if (sizeof(uintptr_t) < 8) GTEST_SKIP() << "no room for 64 KiB of lines";
  struct Case {
    size_t bytes;
    size_t writes;
  };
  // A report of 65536 bytes just fits, as only a line that would go past the limit starts a new
  // write; at 65537 the closing line does. Two full writes hold 131072 bytes, so 100 more need a
  // third.
  for (const Case c : {Case{2000, 1}, Case{65535, 1}, Case{65536, 1},
                       Case{65537, 2}, Case{2 * 65536 + 100, 3}}) {
    SCOPED_TRACE(c.bytes);
    Script script = scriptOfReportSize(c.bytes);
    // From 4 GiB on, addresses have nine digits up to 64 GiB, which the longest script here stays
    // below; a tenth digit would break the count of 53 bytes a line.
    const uintptr_t lowest = static_cast<uintptr_t>(uint64_t{1} << 32);
    const RegionSource source{lowest, UINTPTR_MAX / 2, &script,
                              scriptedRegionAt, describeScripted};
    WriteRecord record;
    SurveyNotes notes{};
    // The answer is not looked at: the script runs out before the end, so it is false, with the
    // report still closed as usual.
    reportFreeRegions(source, recordedOutput(&record), &notes);
    EXPECT_EQ(record.begun, 1);
    EXPECT_EQ(record.ended, 1);
    EXPECT_FALSE(record.wroteOutside);
    size_t total = 0;
    for (const std::string &write : record.writes) {
      total += write.size();
      EXPECT_LE(write.size(), kReportWriteBytes);
      EXPECT_EQ(write.back(), '\n');
    }
    // Checked before the number of writes, which means something only if the report has exactly
    // the size asked for: a byte more or less moves it across the 64 KiB limit.
    ASSERT_EQ(total, c.bytes) << "the script's report is not of its size";
    EXPECT_EQ(record.writes.size(), c.writes);
  }
}

TEST(RegionWalk, PrintsAddressesAboveFourGibibytesInFull) {
  if (sizeof(uintptr_t) < 8) GTEST_SKIP() << "32-bit addresses";
  const uintptr_t high = static_cast<uintptr_t>(0x7ff123450000ULL);
  // 32 MiB is 0x2000000, so the run ends at 0x7FF125450000, and the page after it puts the failed
  // query at 0x7FF125451000. Eight digits are the least an address takes, not the most: these
  // print all twelve.
  Script script{{{32 * kMiB, true}, {kPage, false}, {0, true, false}}, {}};
  const Report taken =
      report(high, static_cast<uintptr_t>(0x7fffffff0000ULL), &script);
  EXPECT_EQ(taken.fault,
            stopsShortAt(0x7ff125451000ULL, "the script has no answer"));
  EXPECT_EQ(taken.printed,
            reportOf("  32.000Mb available from 0x7FF123450000 to "
                     "0x7FF125450000\n"));
}

}  // namespace
