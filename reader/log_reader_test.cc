// log_reader_test.cc: logs as people keep them, and what is read of them.
#include "reader/log_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/reader_test_util.h"

namespace {

const std::string kOpening = "Checking for free address space...\n";
const std::string kClosing = "End of address space check\n";
// The sizes have to match the addresses, or the lines would count as damage: 0x20000000 -
// 0x10000000 is 0x10000000 bytes, 256 MiB, and the 0x40000000 bytes of kSecond are 1024 MiB.
const std::string kFirst =
    "  256.000Mb available from 0x10000000 to 0x20000000\n";
const std::string kSecond =
    "  1024.000Mb available from 0x40000000 to 0x80000000\n";
const std::string kReport = kOpening + kFirst + kSecond + kClosing;
const std::string kAlert =
    "tarquellon: alert: The free address-space report stops short at "
    "0x90000000: "
    "cannot read /proc/self/maps: Input/output error\n";
// kAlert from "The" on, without what stands before it and without the line end: the part that
// onStopsShort keeps as the reason.
const std::string kReason =
    "The free address-space report stops short at 0x90000000: cannot read "
    "/proc/self/maps: Input/output error";

// 189.676Mb is 189.676 * 1048576 bytes, which is 198889701 with the fraction dropped: the room
// that the cases below expect.
const std::string kLimitAlert =
    "tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) leaves "
    "189.676Mb to map, less than the largest free region (1024.000Mb)\n";
// The 4095 left are 65530 - 61435, and appear in the summary as maps 4095.
const std::string kMappingsAlert =
    "tarquellon: alert: 61435 of the 65530 mappings that vm.max_map_count "
    "allows are in use, 4095 left\n";

// Every line of text with prefix before it.
std::string prefixed(const std::string &prefix, const std::string &text) {
  // text has to end in a line end: for a last line without one, find gives npos, end + 1 wraps to
  // 0, and the loop would start over.
  std::string result;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    result += prefix + text.substr(at, end + 1 - at);
    at = end + 1;
  }
  return result;
}

std::string withCrLf(std::string text) {
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    // The insertion moves the newline to at + 1, so the search goes on from at + 2. A smaller step
    // would find the same newline again and never finish.
    text.insert(at, "\r");
  }
  return text;
}

struct LogCase {
  const char *name;
  std::string text;
  // Each reads as the line of the opening words, the label in brackets, the status, the number of
  // regions, then the reason or the nearer limits where there are any. The first number is the
  // line, not the report's number: the second of two reports in a row starts with 5.
  std::vector<std::string> reports;  // summary() of each
  std::string problems = "";
};

TEST(LogReader, ReadsLogsAsPeopleKeepThem) {
  // The cases with alerts cover where one may stand: inside the report, right after its closing
  // line, or after other lines, all marking the same report. Only an alert before the first
  // opening line has no report to mark and becomes a problem.
  const std::vector<LogCase> cases = {
      {"one report", kReport, {"1 [] whole 2"}},
      {"empty input", "", {}},
      {"no line end at the end",
       kOpening + kFirst + "End of address space check",
       {"1 [] whole 1"}},
      {"timestamps before every line",
       prefixed("Dec 18 10:00:01 ", kReport),
       {"1 [Dec 18 10:00:01] whole 2"}},
      {"a journal's prefix",
       prefixed("Dec 18 10:00:01 host app[42]: ", kReport) +
           prefixed("Dec 18 10:00:02 host app[42]: ", kReport),
       {"1 [Dec 18 10:00:01 host app[42]:] whole 2",
        "5 [Dec 18 10:00:02 host app[42]:] whole 2"}},
      {"CR LF", withCrLf(kReport + kReport), {"1 [] whole 2", "5 [] whole 2"}},
      {"the application's lines between",
       "starting\n" + kOpening + "loading 42 files\n" + kFirst +
           "a line that mentions address space\n" + kSecond + "\n" + kClosing +
           "done\n",
       {"2 [] whole 2"}},
      {"the alert after the closing line",
       kReport + kAlert + kReport,
       {"1 [] stops short 2: " + kReason, "6 [] whole 2"}},
      {"the alert after other lines",
       kReport + "other\n" + kAlert,
       {"1 [] stops short 2: " + kReason}},
      {"the alert inside the report",
       kOpening + kFirst + kAlert + kClosing,
       {"1 [] stops short 1: " + kReason}},
      {"two alerts keep the first",
       kReport + kAlert +
           "tarquellon: alert: The free address-space report stops "
           "short at 0x1: other\n",
       {"1 [] stops short 2: " + kReason}},
      {"an alert with no report",
       kAlert + kReport,
       {"2 [] whole 2"},
       "log.txt:1: an alert that a report stops short, with no report before "
       "it\n"},
      {"cut off by the next report",
       kOpening + kFirst + kReport,
       {"1 [] cut off 1: no closing line before the next report, at line 3",
        "3 [] whole 2"}},
      {"cut off by the end",
       kReport + kOpening + kFirst,
       {"1 [] whole 2",
        "5 [] cut off 1: the input ends before its closing "
        "line"}},
      {"a region line outside a report",
       kFirst + kReport,
       {"2 [] whole 2"},
       "log.txt:1: a region line outside a report\n"},
      {"a closing line outside a report",
       kReport + kClosing,
       {"1 [] whole 2"},
       "log.txt:5: a closing line outside a report\n"},
      {"a report that lists no region", kOpening + kClosing, {"1 [] whole 0"}},
      {"a label ended by a tab", "10:00\t" + kReport, {"1 [10:00] whole 2"}},
      {"a nearer limit after the closing line",
       kReport + kLimitAlert + kReport,
       {"1 [] whole 2 {RLIMIT_AS room 198889701}", "6 [] whole 2"}},
      {"a nearer limit inside the report, and another after it",
       kOpening + kFirst + kLimitAlert + kClosing + kMappingsAlert,
       {"1 [] whole 1 {RLIMIT_AS, vm.max_map_count room 198889701 maps 4095}"}},
      {"a nearer limit with no report",
       kLimitAlert + kReport,
       {"2 [] whole 2"},
       "log.txt:1: an alert of a nearer limit, with no report before it\n"},
      {"regions that touch do not overlap",
       kOpening + kFirst +
           "  512.000Mb available from 0x20000000 to 0x40000000\n" + kClosing,
       {"1 [] whole 2"}},
  };
  for (const LogCase &c : cases) {
    SCOPED_TRACE(c.name);
    const ReadLog log = readLog(c.text);
    EXPECT_EQ(summaries(log), c.reports);
    EXPECT_EQ(log.problems, c.problems);
  }
}

// A crash leaves a report without its end, wherever it stops.
TEST(LogReader, AReportCutAfterAnyLineIsCutOff) {
  // The closing line is left out on purpose, so that even the longest text ends with its report
  // open and endFile has to mark it cut off.
  const std::vector<std::string> lines = {kOpening, kFirst, kSecond};
  for (size_t kept = 1; kept <= lines.size(); ++kept) {
    SCOPED_TRACE(kept);
    std::string text;
    for (size_t i = 0; i < kept; ++i) text += lines[i];
    const ReadLog log = readLog(text);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].status, ReportStatus::cutOff);
    // The first line kept is the opening one, so the regions are one fewer than the lines: with
    // all 3 lines kept, 2 regions.
    EXPECT_EQ(log.reports[0].regions.size(), kept - 1);
  }
}

TEST(LogReader, NamesEveryDamagedLineAndNeverPassesItAsWhole) {
  struct Damage {
    const char *name;
    std::string line;
    std::string problem;  // what follows "log.txt:2: "
  };
  // Two kinds of damage are told apart by their message. A line in the region form whose values
  // are wrong is described by its values; one that misses the form is quoted through excerpt. The
  // quoted lines are under 64 bytes, so they appear in full. For the size one thousandth off,
  // 0x11001000 - 0x10000000 is 16 MiB and 4096 bytes, or 16.0039 MiB, which rounds to 16.004 and
  // not to 16.005.
  const std::vector<Damage> cases = {
      {"a size that does not match",
       "  99.000Mb available from 0x10000000 to 0x11000000",
       "size 99.000 MiB does not match 0x10000000..0x11000000 (16.000 MiB)"},
      {"a size one thousandth off",
       "  16.005Mb available from 0x10000000 to 0x11001000",
       "size 16.005 MiB does not match 0x10000000..0x11001000 (16.004 MiB)"},
      {"an end below the start",
       "  256.000Mb available from 0x20000000 to 0x10000000",
       "region 0x20000000..0x10000000 does not end above its start"},
      {"an empty region", "  0.000Mb available from 0x20000000 to 0x20000000",
       "region 0x20000000..0x20000000 does not end above its start"},
      {"16 MiB, which is never listed",
       "  16.000Mb available from 0x10000000 to 0x11000000",
       "region 0x10000000..0x11000000 is 16 MiB or less, which a report never "
       "lists"},
      {"lower-case digits",
       "  256.000Mb available from 0x1000000a to 0x2000000a",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x1000000a to 0x2000000a"},
      {"seven digits", "  256.000Mb available from 0x1000000 to 0x11000000",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x1000000 to 0x11000000"},
      {"a zero before nine digits",
       "  256.000Mb available from 0x010000000 to 0x20000000",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x010000000 to 0x20000000"},
      {"two decimals", "  256.00Mb available from 0x10000000 to 0x20000000",
       "not a region line as the report prints it:   256.00Mb available from "
       "0x10000000 to 0x20000000"},
      {"one space before the size",
       " 256.000Mb available from 0x10000000 to 0x20000000",
       "not a region line as the report prints it:  256.000Mb available from "
       "0x10000000 to 0x20000000"},
      {"text after the end",
       "  256.000Mb available from 0x10000000 to 0x20000000 ok",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x10000000 to 0x20000000 ok"},
      {"a cut line", "  256.000Mb available from 0x10000000 to 0x200",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x10000000 to 0x200"},
      {"a byte that is not text",
       "  256.000Mb available from 0x10000000 to 0x2000000\x7f",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x10000000 to 0x2000000\\x7F"},
      {"a comma for the decimal point",
       "  256,000Mb available from 0x10000000 to 0x20000000",
       "not a region line as the report prints it:   256,000Mb available from "
       "0x10000000 to 0x20000000"},
      {"a byte changed right after \" to \"",
       "  256.000Mb available from 0x10000000 to 1x20000000",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x10000000 to 1x20000000"},
      {"overlapping the region before",
       "  256.000Mb available from 0x1F000000 to 0x2F000000",
       "region 0x1F000000..0x2F000000 does not lie above the one before it, "
       "0x10000000..0x20000000"},
  };
  for (const Damage &c : cases) {
    SCOPED_TRACE(c.name);
    // The first region, then the damaged line, then one more.
    const ReadLog log =
        readLog(kOpening + kFirst + c.line + "\n" + kSecond + kClosing);
    // An assertion rather than an expectation, since the lines after it index the first report and
    // must not run on an empty list.
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].status, ReportStatus::damaged);
    EXPECT_EQ(log.reports[0].reason, c.problem);
    // The damaged line is the third, after the opening line and kFirst. Comparing the whole text
    // of the problems also shows that kSecond and the closing line are still accepted after the
    // damage, with no complaint of their own.
    EXPECT_EQ(log.problems, "log.txt:3: " + c.problem + "\n");
  }
  // Damage outranks an alert and a missing end.
  const ReadLog log = readLog(kOpening +
                              "  1.000Mb available from 0x10000000 "
                              "to 0x20000000\n" +
                              kAlert);
  // The size of 1.000Mb stands against 256 MiB of addresses, so the report is damaged first. The
  // alert and the end of the input then both try to mark it with a lower status, which mark
  // ignores.
  ASSERT_EQ(log.reports.size(), 1u);
  EXPECT_EQ(log.reports[0].status, ReportStatus::damaged);
}

TEST(LogReader, ReadsTheSameInPiecesOfAnySize) {
  // Four reports, each ending differently: one whole with CR LF and a prefix, one damaged and then
  // cut off by the next, one followed by an alert, and one whose last line breaks off without a
  // newline, so that endFile has to take it from partial_.
  const std::string text =
      withCrLf(prefixed("2026-12-18T10:00:00Z ", kReport)) + "other line\n" +
      kOpening + kFirst +
      "  99.000Mb available from 0x40000000 to 0x80000000\n" + kReport +
      kAlert + kOpening + "  1024.000Mb available from 0x40";
  const ReadLog whole = readLog(text);
  ASSERT_EQ(whole.reports.size(), 4u);
  // With each piece size from one byte to the whole text, line ends and the CR LF pairs get split
  // between two calls of feed as well, so partial_ has to join them without a trace in the
  // reports, the problems or their line numbers.
  for (size_t piece = 1; piece <= text.size(); ++piece) {
    SCOPED_TRACE(piece);
    const ReadLog pieces = readLog(text, piece);
    EXPECT_EQ(summaries(pieces), summaries(whole));
    EXPECT_EQ(pieces.problems, whole.problems);
  }
}

TEST(LogReader, NumbersReportsAcrossFiles) {
  ReadLog log;
  LogReader reader(&log);
  for (const char *name : {"a.log", "b.log"}) {
    reader.beginFile(name);
    // No closing line, so endFile has to finish the report itself; otherwise the first one would
    // still be open when the second file begins.
    const std::string text = kOpening + kFirst;  // each ends cut off
    reader.feed(text.data(), text.size());
    reader.endFile();
  }
  ASSERT_EQ(log.reports.size(), 2u);
  // The report number runs on over both files, while the line number starts again at 1 with each.
  EXPECT_EQ(log.reports[1].number, 2u);
  EXPECT_EQ(log.reports[1].file, "b.log");
  EXPECT_EQ(log.reports[1].line, 1u);
  EXPECT_EQ(log.reports[0].status, ReportStatus::cutOff);
}

TEST(LogReader, TheLowerOfTwoEqualRegionsIsTheLargest) {
  // Both regions are 0x10000000 bytes long. The result depends on largest() comparing with a
  // strict greater-than, which leaves the first of two equals in place.
  const ReadLog log = readLog(
      kOpening + kFirst +
      "  256.000Mb available from 0x30000000 to 0x40000000\n" + kClosing);
  ASSERT_EQ(log.reports.size(), 1u);
  ASSERT_NE(log.reports[0].largest(), nullptr);
  EXPECT_EQ(log.reports[0].largest()->start, 0x10000000u);
}

// A report read from a pipe is shown once its closing line is there and the
// input falls quiet; an alert that comes later belongs to none.
TEST(LogReader, GivesAClosedReportOnceTheInputIsIdle) {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("-");
  const std::string open = kOpening + kFirst;
  reader.feed(open.data(), open.size());
  // Neither the opening nor a region line is enough: only the closing line moves the reader to the
  // state in which idle gives the report.
  EXPECT_FALSE(reader.holdsClosedReport());
  reader.idle();
  EXPECT_TRUE(log.reports.empty()) << "a report still open is not given";
  reader.feed(kClosing.data(), kClosing.size());
  EXPECT_TRUE(reader.holdsClosedReport());
  EXPECT_TRUE(log.reports.empty());
  reader.idle();
  ASSERT_EQ(log.reports.size(), 1u);
  EXPECT_EQ(log.reports[0].status, ReportStatus::whole);
  EXPECT_FALSE(reader.holdsClosedReport());
  reader.feed(kLimitAlert.data(), kLimitAlert.size());
  reader.endFile();
  EXPECT_EQ(log.reports.size(), 1u);
  EXPECT_EQ(log.problems,
            "stdin:4: an alert of a nearer limit, with no report before it\n");
  EXPECT_EQ(reader.reportsInFile(), 1u);
  // The count survives endFile, so it can still be asked for after a file is done; beginFile is
  // what sets it back to 0.
  reader.beginFile("next");
  EXPECT_EQ(reader.reportsInFile(), 0u);
}

TEST(LogReader, KeepsTheFrontOfALineLongerThanItKeeps) {
  const std::string longLine(LogReader::kLongestLine * 3, 'x');
  for (const size_t piece : {size_t{0}, size_t{4096}}) {
    const ReadLog log = readLog(longLine + "\n" + kReport, piece);
    EXPECT_EQ(summaries(log), std::vector<std::string>{"2 [] whole 2"});
  }
}

}  // namespace
