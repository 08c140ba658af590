// log_reader_test.cc: logs as people keep them, and what is read of them.
#include "reader/log/log_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/log/log_reader_test_util.h"
#include "reader/log/reference_reading_test_util.h"
#include "reader/time/log_time.h"

namespace {

// Feeds LogReader logs built from a few constant lines and checks the reports and problems that
// reach its sink, a ReadLog. Most tests go through readLog(), which can also cut the text into
// pieces of a given size, and compare summary() strings. Those about several files, framing, idle
// input or an abandoned file drive a LogReader by hand, since there the order of calls is what is
// tested. Many expected line numbers rest on kReport being four lines long.
const std::string kOpening = "Checking for free address space...\n";
const std::string kClosing = "End of address space check\n";
// The sizes have to agree with the addresses, or the line counts as damaged: 0x20000000 -
// 0x10000000 is 268435456 bytes, 256 MiB, and the 0x40000000 bytes of kSecond are 1024 MiB.
const std::string kFirst =
    "  256.000Mb available from 0x10000000 to 0x20000000\n";
const std::string kSecond =
    "  1024.000Mb available from 0x40000000 to 0x80000000\n";
const std::string kReport = kOpening + kFirst + kSecond + kClosing;
const std::string kAlert =
    "tarquellon: alert: The free address-space report stops short at "
    "0x90000000: "
    "cannot read /proc/self/maps: Input/output error\n";
// kAlert without the words before the report's own and without its line end: the part that
// onStopsShort() stores as the reason.
const std::string kReason =
    "The free address-space report stops short at 0x90000000: cannot read "
    "/proc/self/maps: Input/output error";

// The room expected from this alert is 198889701 bytes: 189.676 * 1048576 = 198889701.4, with the
// fraction dropped. Change the figure and the summaries that name the room change too.
const std::string kLimitAlert =
    "tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) leaves "
    "189.676Mb to map, less than the largest free region (1024.000Mb)\n";
// The count left agrees with the other two, 65530 - 61435 = 4095, and is what summaries show after
// "maps".
const std::string kMappingsAlert =
    "tarquellon: alert: 61435 of the 65530 mappings that vm.max_map_count "
    "allows are in use, 4095 left\n";

// Every line of text with prefix before it.
std::string prefixed(const std::string &prefix, const std::string &text) {
  std::string result;
  // Steps from line to line, copying each with its line end. The text must end in one: otherwise
  // find() gives npos, end + 1 wraps to 0, and the loop starts over without end.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    result += prefix + text.substr(at, end + 1 - at);
    at = end + 1;
  }
  return result;
}

std::string withCrLf(std::string text) {
  // After the insertion, at is the place of the CR and the line end is one further on. Stepping by
  // 2 passes both; a step of 1 would find the same line end again and never finish.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    text.insert(at, "\r");
  }
  return text;
}

struct LogCase {
  const char *name;
  std::string text;
  std::vector<std::string> reports;  // summary() of each
  // Empty unless a case sets it, which then means that no line may be named as a problem.
  std::string problems = "";
};

// None of these cases sets problems, so each also checks that nothing is named to the sink. A
// report cut off or stopped short is marked in its own status and reason, without a problem:
// mark() alone does not complain.
TEST(LogReader, ReadsLogsAsPeopleKeepThem) {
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
      {"cut off by the next report",
       kOpening + kFirst + kReport,
       {"1 [] cut off 1: no closing line before the next report, at line 3",
        "3 [] whole 2"}},
      {"cut off by the end",
       kReport + kOpening + kFirst,
       {"1 [] whole 2",
        "5 [] cut off 1: the input ends before its closing "
        "line"}},
      {"a report that lists no region", kOpening + kClosing, {"1 [] whole 0"}},
      {"a label ended by a tab", "10:00\t" + kReport, {"1 [10:00] whole 2"}},
      {"a nearer limit after the closing line",
       kReport + kLimitAlert + kReport,
       {"1 [] whole 2 {RLIMIT_AS room 198889701}", "6 [] whole 2"}},
      {"a nearer limit inside the report, and another after it",
       kOpening + kFirst + kLimitAlert + kClosing + kMappingsAlert,
       {"1 [] whole 1 {RLIMIT_AS, vm.max_map_count room 198889701 maps 4095}"}},
      {"a label with blanks about it",
       " \t10:00 \t" + kReport,
       {"1 [10:00] whole 2"}},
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
  // The closing line is left out on purpose: no cut of these lines may pass as whole, however many
  // regions it still lists.
  const std::vector<std::string> lines = {kOpening, kFirst, kSecond};
  for (size_t kept = 1; kept <= lines.size(); ++kept) {
    SCOPED_TRACE(kept);
    std::string text;
    for (size_t i = 0; i < kept; ++i) text += lines[i];
    const ReadLog log = readLog(text);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].status, ReportStatus::cutOff);
    // The opening line is one of those kept and lists nothing, so 1 line gives 0 regions and 3
    // lines give 2.
    EXPECT_EQ(log.reports[0].regions.size(), kept - 1);
  }
}

TEST(LogReader, NamesEveryDamagedLineAndNeverPassesItAsWhole) {
  // A damaged line and the one message it has to give, used both as the report's reason and as the
  // problem named.
  struct Damage {
    const char *name;
    std::string line;
    std::string problem;  // what follows "log.txt:2: "
  };
  // The sizes are worked out from the addresses: 0x10000000..0x11001000 is 16 MiB and 4096 bytes,
  // 16.0039 MiB, which prints as 16.004, so 16.005 is a thousandth off. The messages that quote a
  // line go through excerpt(): 64 bytes are shown whole, the 65th turns into "...", and the byte
  // 0x7F is written as \x7F. A region that starts at 0x1F000000 overlaps kFirst, which ends at
  // 0x20000000.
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
      {"a damaged line of 64 bytes, whole",
       "  256.000Mb available from 0x10000000 to 0x20000000 and then a b",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x10000000 to 0x20000000 and then a b"},
      {"a damaged line of 65 bytes, cut",
       "  256.000Mb available from 0x10000000 to 0x20000000 and then a bc",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x10000000 to 0x20000000 and then a b..."},
      {"overlapping the region before",
       "  256.000Mb available from 0x1F000000 to 0x2F000000",
       "region 0x1F000000..0x2F000000 does not lie above the one before it, "
       "0x10000000..0x20000000"},
      // Every line that bears the figures and a word near "available".
      {"available form", "  256.000Mb available form 0x30000000 to 0x40000000",
       "not a region line as the report prints it:   256.000Mb available "
       "form 0x30000000 to 0x40000000"},
      {"avaliable from", "  256.000Mb avaliable from 0x30000000 to 0x40000000",
       "not a region line as the report prints it:   256.000Mb avaliable "
       "from 0x30000000 to 0x40000000"},
      {"available fro", "  256.000Mb available fro 0x30000000 to 0x40000000",
       "not a region line as the report prints it:   256.000Mb available fro "
       "0x30000000 to 0x40000000"},
      {"two edits, and a size alone", "  256.000 mb avialable",
       "not a region line as the report prints it:   256.000 mb avialable"},
      {"an address alone", "vailable at 0x3000000A",
       "not a region line as the report prints it: vailable at 0x3000000A"},
      {"two region lines on one line",
       "  256.000Mb available from 0x30000000 to 0x40000000  256.000Mb "
       "available from 0x50000000 to 0x60000000",
       "not a region line as the report prints it:   256.000Mb available from "
       "0x30000000 to 0x40000000  256.000Mb a..."},
      {"a region line after the closing words",
       "End of address space check  256.000Mb available from 0x30000000 to "
       "0x40000000",
       "not a region line as the report prints it: End of address space "
       "check  256.000Mb available from 0x30000000 ..."},
  };
  for (const Damage &c : cases) {
    SCOPED_TRACE(c.name);
    // The first region, then the damaged line, then one more.
    const ReadLog log =
        readLog(kOpening + kFirst + c.line + "\n" + kSecond + kClosing);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].status, ReportStatus::damaged);
    EXPECT_EQ(log.reports[0].reason, c.problem);
    // The damaged line is the third, after the opening and kFirst. The whole text is compared, so
    // kSecond after it must give no problem of its own: a rejected region is not stored, and
    // 0x40000000 is compared with the end of kFirst.
    EXPECT_EQ(log.problems, "log.txt:3: " + c.problem + "\n");
  }
  // Damage outranks an alert and a missing end.
  const ReadLog log = readLog(kOpening +
                              "  1.000Mb available from 0x10000000 "
                              "to 0x20000000\n" +
                              kAlert);
  ASSERT_EQ(log.reports.size(), 1u);
  EXPECT_EQ(log.reports[0].status, ReportStatus::damaged);
}

TEST(LogReader, ReadsTheSameInPiecesOfAnySize) {
  const std::string text =
      withCrLf(prefixed("2026-12-18T10:00:00Z ", kReport)) + "other line\n" +
      kOpening + kFirst +
      "  99.000Mb available from 0x40000000 to 0x80000000\n" + kReport +
      kAlert + kOpening + "  1024.000Mb available from 0x40";
  const ReadLog whole = readLog(text);
  // Makes sure there is something to compare: two readings that both found nothing would be equal
  // as well.
  ASSERT_EQ(whole.reports.size(), 4u);
  // As the size runs from one byte to the whole text, the first cut falls after each byte in turn,
  // so between a CR and its LF and inside every word and number too.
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
    const std::string text = kOpening + kFirst;  // each ends cut off
    reader.feed(text.data(), text.size());
    // Gives the open report while its file is still the current one. Without this call, the
    // opening line in b.log would be what cuts it off, and beginFile() would already have put the
    // new name in it.
    reader.endFile();
  }
  ASSERT_EQ(log.reports.size(), 2u);
  // The number goes on from a.log while the line starts again at 1, since beginFile() resets
  // lineNumber_ and leaves reports_ alone.
  EXPECT_EQ(log.reports[1].number, 2u);
  EXPECT_EQ(log.reports[1].file, "b.log");
  EXPECT_EQ(log.reports[1].line, 1u);
  EXPECT_EQ(log.reports[0].status, ReportStatus::cutOff);
}

// Framed lines (a container's log) time the report they open and no other;
// the next file is framed only where it is said to be.
TEST(LogReader, FramedLinesTimeTheirOwnReportInTheirOwnFile) {
  // Puts a frame before each line: a T and the time if there is one, then the byte 0x1F, then the
  // line as it was. The text must end in a line end, as for prefixed().
  const auto framed = [](const std::string &time, const std::string &text) {
    std::string lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      lines += (time.empty() ? "" : "T" + time) + "\x1F" +
               text.substr(at, end + 1 - at);
      at = end + 1;
    }
    return lines;
  };
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("container.log");
  // Comes after beginFile(), which turns framing off.
  reader.setFramed(true);
  // A report timed by its opening line, then one whose opening is lost.
  const std::string container = framed("2026-12-18T10:00:00Z", kReport) +
                                framed("2026-12-18T10:00:05Z", kFirst);
  reader.feed(container.data(), container.size());
  reader.endFile();
  reader.beginFile("plain.log");
  // Nothing here turned framing off by hand: beginning the next file did.
  EXPECT_FALSE(reader.framed());
  // Lines that would be frames were the file framed: a time and a note.
  const std::string plain =
      prefixed("Tue ", kReport) + "!" + kOpening + kFirst + kClosing;
  // Read without frames, the T of "Tue" and the "!" are plain text before the opening words and so
  // become labels. Read as frames, they would be taken off the lines instead.
  reader.feed(plain.data(), plain.size());
  reader.endFile();
  ASSERT_EQ(log.reports.size(), 4u);
  // Has to stop the test on failure, since the next line reads the time through the optional.
  ASSERT_TRUE(log.reports[0].lineTime);
  EXPECT_EQ(isoTimeText(*log.reports[0].lineTime), "2026-12-18T10:00:00Z");
  EXPECT_EQ(summary(log.reports[1]),
            "5 [] damaged 1: its opening line is lost");
  EXPECT_FALSE(log.reports[1].lineTime);
  EXPECT_EQ(summary(log.reports[2]), "1 [Tue] whole 2");
  EXPECT_EQ(summary(log.reports[3]), "5 [!] whole 1");
  EXPECT_FALSE(log.reports[2].lineTime);
}

// Both regions are 256 MiB, and the regions of a report are kept in rising order, so a tie has to
// go to the first one listed.
TEST(LogReader, TheLowerOfTwoEqualRegionsIsTheLargest) {
  const ReadLog log = readLog(
      kOpening + kFirst +
      "  256.000Mb available from 0x30000000 to 0x40000000\n" + kClosing);
  ASSERT_EQ(log.reports.size(), 1u);
  // Checked with an assertion because the next line reads through the pointer.
  ASSERT_NE(log.reports[0].largest(), nullptr);
  EXPECT_EQ(log.reports[0].largest()->start, 0x10000000u);
}

// A report read from a pipe is shown once its closing line is there and the
// input falls quiet; an alert that comes later, before the next report
// opens, still belongs to it, as from a file.
TEST(LogReader, ShowsAClosedReportOnceTheInputIsIdle) {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("-");
  const std::string open = kOpening + kFirst;
  reader.feed(open.data(), open.size());
  // With no closing line yet, idle() has nothing to show, and the call below must leave the sink
  // as it was.
  EXPECT_FALSE(reader.holdsClosedReport());
  reader.idle();
  EXPECT_TRUE(log.shownReports.empty()) << "a report still open is shown";
  reader.feed(kClosing.data(), kClosing.size());
  EXPECT_TRUE(reader.holdsClosedReport());
  // The closing line alone shows nothing: the reader waits for idle(), as more input may already
  // be on its way.
  EXPECT_TRUE(log.shownReports.empty());
  reader.idle();
  ASSERT_EQ(log.shownReports.size(), 1u);
  EXPECT_EQ(summary(log.shownReports[0]), "1 [] whole 1");
  EXPECT_FALSE(reader.holdsClosedReport()) << "shown twice";
  // A second quiet moment must not show the same report again: shown_ stays set until the report
  // is given.
  reader.idle();
  EXPECT_EQ(log.shownReports.size(), 1u);
  // Shown is not given: report() waits for the next opening or the end of the input, and neither
  // has come.
  EXPECT_TRUE(log.reports.empty())
      << "given before an alert can no longer come";
  EXPECT_EQ(reader.reportsInFile(), 1u);
  reader.beginFile("next");
  // The count belongs to one file and starts again with it, unlike reports(), which runs across
  // files.
  EXPECT_EQ(reader.reportsInFile(), 0u);
}

// What follows a report shown from a pipe, read as the same bytes are from a
// file: the reports and problems alike, and the report amended once for each
// alert that came to it after it was shown.
TEST(LogReader, ReadsWhatFollowsAShownReportAsFromAFile) {
  // The text that follows a shown report, and how many amended() calls it must cause. Each alert
  // that reaches the shown report counts once, even one cut short, which damages it. A region line
  // or a second closing line begins a report of its own instead: beginLost() first gives the shown
  // one and clears shown_, so the limit alert after that closing line belongs to the new report
  // and amends nothing.
  const struct {
    const char *name;
    std::string after;
    size_t amended;
  } cases[] = {
      {"a limit's alert, late", kLimitAlert, 1},
      {"two alerts, then the next report",
       kLimitAlert + kMappingsAlert + kReport, 2},
      {"an alert that the walk stopped short", kAlert, 1},
      {"an alert cut short",
       "tarquellon: alert: The free address-space report stops sh\n", 1},
      {"the application's lines, then an alert",
       "app: update available from mirror 3 to 0x10\n" + kLimitAlert, 1},
      {"a region line: a report of its own, its opening lost", kFirst, 0},
      {"a closing line: a report of its own", kClosing + kLimitAlert, 0},
      {"nothing more", "", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = kOpening + kFirst + kClosing;
    // Read under the name "-" like the pipe below, because problems carry the file's name and are
    // compared as text.
    const ReadLog file = readLog(before + c.after, 0, "-");
    ReadLog pipe;
    LogReader reader(&pipe);
    reader.beginFile("-");
    reader.feed(before.data(), before.size());
    reader.idle();
    ASSERT_EQ(pipe.shownReports.size(), 1u);
    reader.feed(c.after.data(), c.after.size());
    // The quiet moment after the new text may show a later report that has closed by then, but it
    // must add nothing to the reports given or amended.
    reader.idle();
    reader.endFile();
    // Compared after endFile(), when the last report has been given on both sides. Being shown
    // early must not make a report appear twice here.
    EXPECT_EQ(summaries(pipe), summaries(file));
    EXPECT_EQ(pipe.problems, file.problems);
    ASSERT_EQ(pipe.amendedReports.size(), c.amended);
    // back() needs an element, so cases that amend nothing skip this. The last amended report has
    // to equal the one given in the end, which holds because apply() tells the sink after the
    // alert has been applied.
    if (c.amended > 0) {
      EXPECT_EQ(summary(pipe.amendedReports.back()),
                summary(file.reports.front()));
    }
  }
}

// A line longer than the reader keeps is kept by its ends: the report's
// words after a long label are read, and the label says it was cut.
TEST(LogReader, KeepsBothEndsOfALineLongerThanItKeeps) {
  const std::string longLine(LogReader::kLongestLine * 3, 'x');
  // Worked out by hand instead of with keepEnds(). The front is 32768 x's and the mark adds 3
  // bytes. The back has 32765, of which the opening words take 34 and the blank before them 1, so
  // 32730 y's are left to the label.
  std::string cutLabel = std::string(kKeptFront, 'x') + kCutMark;
  cutLabel += std::string(
      LogReader::kLongestLine - cutLabel.size() - (kOpening.size() - 1) - 1,
      'y');
  // 131072 x's, then 65536 y's. The front is thus all x's and the back of the label all y's, so a
  // piece kept from the middle would show.
  const std::string label = std::string(LogReader::kLongestLine * 2, 'x') +
                            std::string(LogReader::kLongestLine, 'y');
  // The sizes reach the different ways of cutting in appendLinePart(). With 1000, the 66th piece
  // overruns a buffer of 65000: 32232 bytes move behind the mark, and after the append 467 are
  // erased. With one byte more than the limit, the first piece overruns an empty buffer, and both
  // the front and the back come from that piece.
  for (const size_t piece :
       {size_t{0}, size_t{1000}, size_t{4096}, LogReader::kLongestLine + 1}) {
    SCOPED_TRACE(piece);
    ReadLog log = readLog(longLine + "\n" + kReport, piece);
    EXPECT_EQ(summaries(log), std::vector<std::string>{"2 [] whole 2"});
    log = readLog(label + " " + kReport, piece);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].label, cutLabel);
    EXPECT_EQ(log.reports[0].status, ReportStatus::whole);
    EXPECT_EQ(log.problems, "");
  }
  // Each length about the cut.
  for (size_t size = LogReader::kLongestLine - 2;
       size <= LogReader::kLongestLine + 2; ++size) {
    SCOPED_TRACE(size);
    const std::string line =
        std::string(size - kOpening.size(), 'z') + kOpening;
    const ReadLog whole = readLog(line + kFirst + kClosing);
    // Pieces of 7 bytes build the line up in partial_, so both ways of reading a long line are
    // held to the same result.
    const ReadLog pieces = readLog(line + kFirst + kClosing, 7);
    ASSERT_EQ(whole.reports.size(), 1u);
    EXPECT_EQ(summaries(pieces), summaries(whole));
    // No blank stands between the label and the opening words, so the two add up to the line as
    // kept: its own length, or 65536 once it is cut.
    EXPECT_EQ(whole.reports[0].label.size() + kOpening.size() - 1,
              std::min(size - 1, LogReader::kLongestLine));
  }
}

// Once output is lost, the line begun and the report begun are not read.
TEST(LogReader, NamesNothingOfAFileAbandoned) {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("log.txt");
  // The second opening is what gives the first report to the sink. At the moment of abandoning,
  // the reader holds an open report with one region and half a line.
  const std::string text =
      kReport + kOpening + kFirst + "  256.000Mb available from 0x1";
  reader.feed(text.data(), text.size());
  reader.abandonFile();
  // Must find nothing left: abandonFile() emptied the line and set the state to none, so neither a
  // cut-off report nor a problem about the half line comes out.
  reader.endFile();
  EXPECT_EQ(summaries(log), std::vector<std::string>{"1 [] whole 2"});
  EXPECT_EQ(log.problems, "");
}

// The reason that beginLost() puts on a report. The problem named for the same line is longer and
// says which kind of line it was.
const std::string kLost = "its opening line is lost";

// Every line is a line of a report, the application's own, or named: a
// line in a report's shape but not its form damages its report, and the
// lines of a report whose opening line is lost make a report of their own.
TEST(LogReader, TakesOnlyTheReportsOwnWordsAndNothingAfterThem) {
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> reports;  // summary() of each
  };
  // The words applyKind() puts before the excerpt of a closing or opening line that is not in its
  // exact form.
  const std::string near = "not the closing line as the report prints it: ";
  const std::string opening = "not the opening line as the report prints it: ";
  // A line close to the right form still does its work: "checks" closes its report, which is
  // therefore damaged and not cut off, and "... done" opens one, so that kFirst and kClosing find
  // a report to belong to and no second one is begun.
  const std::vector<Case> cases = {
      {"checks",
       kOpening + kFirst + "End of address space checks\n",
       {"1 [] damaged 1: " + near + "End of address space checks"}},
      {"check.",
       kOpening + kFirst + "End of address space check.\n",
       {"1 [] damaged 1: " + near + "End of address space check."}},
      {"done",
       "Checking for free address space... done\n" + kFirst + kClosing,
       {"1 [] damaged 1: " + opening +
        "Checking for free address space... done"}},
      {"a CR is taken off", withCrLf(kReport), {"1 [] whole 2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ReadLog log = readLog(c.text);
    EXPECT_EQ(summaries(log), c.reports);
  }
}

TEST(LogReader, KeepsTheApplicationsLinesHarmlessInAReportAndOut) {
  // Lines near a region line's that bear no size in Mb nor a long address,
  // or no word near "available".
  const std::vector<std::string> lines = {
      "update available from mirror 3 to 0x10",
      "mirror available: 12 mirrors, 3 of them at 0x1F",
      "downloaded 256.000Mb from 0x10000000 to 0x20000000",
      "version 4.2 is avail now",
      "cache 1024 MB free, hash deadbeef",
      "20261218 103000 disk space available",
  };
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    // Each line is tried in three places: before a report, between its regions and after its
    // closing line. In none of them may it begin, damage or end a report.
    const ReadLog log = readLog(line + "\n" + kOpening + kFirst + line + "\n" +
                                kSecond + kClosing + line + "\n");
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].status, ReportStatus::whole);
    EXPECT_EQ(log.problems, "");
  }
  // A mangled region line outside a report is the application's too.
  const ReadLog outside = readLog(
      "  256.000Mb avaliable from 0x30000000 to 0x40000000\n" + kReport);
  // The same misspelling damages a report when it falls inside one; here no report is open, so
  // applyKind() passes over it and the report after it stays whole.
  ASSERT_EQ(outside.reports.size(), 1u);
  EXPECT_EQ(outside.reports[0].status, ReportStatus::whole);
  EXPECT_EQ(outside.problems, "");
}

TEST(LogReader, AccountsForEveryLine) {
  // The problem text for a region line not in its exact form, at line number at. The line is given
  // as excerpt() shows it, with its odd bytes already written as \xNN.
  const auto stray = [](const std::string &line, int at) {
    return "log.txt:" + std::to_string(at) +
           ": not a region line as the report prints it: " + line + "\n";
  };
  const std::string noOpening =
      " with no opening line before it: a report whose opening line is "
      "lost\n";
  const std::vector<LogCase> cases = {
      {"a region line with no opening",
       kFirst + kReport,
       {"1 [] damaged 1: " + kLost, "2 [] whole 2"},
       "log.txt:1: a region line" + noOpening},
      {"region lines after a closing line",
       kReport + kFirst + kSecond + kClosing,
       {"1 [] whole 2", "5 [] damaged 2: " + kLost},
       "log.txt:5: a region line" + noOpening},
      {"a closing line with no report",
       kReport + kClosing,
       {"1 [] whole 2", "5 [] damaged 0: " + kLost},
       "log.txt:5: a closing line" + noOpening},
      {"an alert with no report",
       kAlert + kReport,
       {"1 [] damaged 0: " + kLost, "2 [] whole 2"},
       "log.txt:1: an alert" + noOpening},
      {"a nearer limit with no report",
       kLimitAlert + kReport,
       {"1 [] damaged 0: " + kLost + " {RLIMIT_AS room 198889701}",
        "2 [] whole 2"},
       "log.txt:1: an alert" + noOpening},
      {"an opening line cut off by another writer",
       "Checking for free add" + kFirst + kClosing + kReport,
       {"1 [] damaged 1: " + kLost, "3 [] whole 2"},
       "log.txt:1: a region line" + noOpening},
      {"the opening words with a byte removed",
       "Checking for free adress space...\n" + kFirst + kClosing,
       {"1 [] damaged 1: not the opening line as the report prints it: "
        "Checking for free adress space..."},
       "log.txt:1: not the opening line as the report prints it: Checking "
       "for free adress space...\n"},
      {"the opening words with a NUL for a space, after a label",
       std::string("10:00 Checking for free\0address space...\n", 41) + kFirst +
           kClosing,
       {"1 [10:00] damaged 1: not the opening line as the report prints it: "
        "10:00 Checking for free\\x00address space..."},
       "log.txt:1: not the opening line as the report prints it: 10:00 "
       "Checking for free\\x00address space...\n"},
      {"the opening words with a no-break space",
       "Checking for free\xC2\xA0"
       "address space...\n" +
           kFirst + kClosing,
       {"1 [] damaged 1: not the opening line as the report prints it: "
        "Checking for free\\xC2\\xA0address space..."},
       "log.txt:1: not the opening line as the report prints it: Checking "
       "for free\\xC2\\xA0address space...\n"},
      {"the closing words with a byte changed",
       kOpening + kFirst + "End of address spice check\n",
       {"1 [] damaged 1: not the closing line as the report prints it: End "
        "of address spice check"},
       "log.txt:3: not the closing line as the report prints it: End of "
       "address spice check\n"},
      {"MB for Mb",
       kOpening + "  256.000MB available from 0x10000000 to 0x20000000\n" +
           kSecond + kClosing,
       {"1 [] damaged 1: not a region line as the report prints it:   "
        "256.000MB available from 0x10000000 to 0x20000000"},
       stray("  256.000MB available from 0x10000000 to 0x20000000", 2)},
      {"another case",
       kOpening + "  256.000Mb Available From 0X10000000 TO 0x20000000\n" +
           kClosing,
       {"1 [] damaged 0: not a region line as the report prints it:   "
        "256.000Mb Available From 0X10000000 TO 0x20000000"},
       stray("  256.000Mb Available From 0X10000000 TO 0x20000000", 2)},
      {"a no-break space",
       kOpening +
           "  256.000Mb available\xC2\xA0"
           "from 0x10000000 to "
           "0x20000000\n" +
           kClosing,
       {"1 [] damaged 0: not a region line as the report prints it:   "
        "256.000Mb available\\xC2\\xA0from 0x10000000 to 0x20000000"},
       stray("  256.000Mb available\\xC2\\xA0from 0x10000000 to 0x20000000",
             2)},
      {"a NUL inside a word",
       kOpening +
           std::string("  256.000Mb avail\0able from 0x10000000 to "
                       "0x20000000\n",
                       53) +
           kClosing,
       {"1 [] damaged 0: not a region line as the report prints it:   "
        "256.000Mb avail\\x00able from 0x10000000 to 0x20000000"},
       stray("  256.000Mb avail\\x00able from 0x10000000 to 0x20000000", 2)},
      {"a CR inside",
       kOpening + "  256.000Mb available from 0x10000000\r to 0x20000000\n" +
           kClosing,
       {"1 [] damaged 0: not a region line as the report prints it:   "
        "256.000Mb available from 0x10000000\\x0D to 0x20000000"},
       stray("  256.000Mb available from 0x10000000\\x0D to 0x20000000", 2)},
      {"no size",
       kOpening + "  available from 0x10000000 to 0x20000000\n" + kClosing,
       {"1 [] damaged 0: not a region line as the report prints it:   "
        "available from 0x10000000 to 0x20000000"},
       stray("  available from 0x10000000 to 0x20000000", 2)},
      {"the stops-short alert cut within its words",
       kReport + "tarquellon: alert: The free address-space report stops sh\n",
       {"1 [] damaged 2: an alert cut short: tarquellon: alert: The free "
        "address-space report stops sh"},
       "log.txt:5: an alert cut short: tarquellon: alert: The free "
       "address-space report stops sh\n"},
      {"the stops-short alert cut before its reason",
       kReport +
           "tarquellon: alert: The free address-space report stops short at "
           "0x9000\n",
       {"1 [] damaged 2: an alert cut short: The free address-space report "
        "stops short at 0x9000"},
       "log.txt:5: an alert cut short: The free address-space report stops "
       "short at 0x9000\n"},
      {"a nearer limit's alert cut",
       kReport + "tarquellon: alert: 61435 of the 65530 mappings that "
                 "vm.max_map_count allows are in use, 40\n",
       {"1 [] damaged 2: an alert cut short: tarquellon: alert: 61435 of the "
        "65530 mappings that vm.max_map_c..."},
       "log.txt:5: an alert cut short: tarquellon: alert: 61435 of the "
       "65530 mappings that vm.max_map_c...\n"},
      {"application lines that share a word",
       kReport + "update available from mirror 3\nChecking for updates...\n"
                 "End of disk space check\nthe free address space is low\n"
                 "0x10 to 0x20 available\nuser has 3 free address spaces\n",
       {"1 [] whole 2"}},
  };
  for (const LogCase &c : cases) {
    SCOPED_TRACE(c.name);
    const ReadLog log = readLog(c.text);
    EXPECT_EQ(summaries(log), c.reports);
    EXPECT_EQ(log.problems, c.problems);
    // The same text one byte at a time, so that each line is gathered in partial_ and no message
    // may depend on how the input was cut.
    const ReadLog bytes = readLog(c.text, 1);
    EXPECT_EQ(summaries(bytes), c.reports);
    EXPECT_EQ(bytes.problems, c.problems);
    // Where the plain reading finds a report not whole, so does the
    // reader.
    bool whole = true;
    // A log that gives no report at all leaves whole true, so it would fail the check below if the
    // plain reading found fault with it.
    for (const LogReport &report : log.reports) {
      whole = whole && report.status == ReportStatus::whole;
    }
    // Compared in one direction: where the plain reading fails, at least one report must not be
    // whole. For its other verdicts nothing is asked here, since the reader may be the stricter of
    // the two.
    if (readReference(c.text, 0) == ReferenceVerdict::fails) {
      EXPECT_FALSE(whole);
    }
  }
}

}  // namespace
