// presenter_test.cc: the table, CSV, JSON Lines, changes, fits and the
// threshold, from reports read off a log.
#include "reader/presenter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "reader/log/log_reader.h"
#include "reader/log/log_reader_test_util.h"

namespace {

const std::string kLog =
    "10:00 Checking for free address space...\n"
    "10:00   256.000Mb available from 0x10000000 to 0x20000000\n"
    "10:00   1024.000Mb available from 0x40000000 to 0x80000000\n"
    "10:00 End of address space check\n"
    "10:01 \"quoted\", label Checking for free address space...\n"
    "10:01   256.000Mb available from 0x10000000 to 0x20000000\n"
    "10:01   512.000Mb available from 0x40000000 to 0x60000000\n"
    "10:01 End of address space check\n"
    "Checking for free address space...\n"
    "  99.000Mb available from 0x10000000 to 0x11000000\n";

// What one run leaves behind: the text sent to each of the presenter's two sinks, joined in the
// order it came, and the two verdicts asked for once the run is over.
struct Printed {
  std::string out;
  std::string err;
  bool notWhole;
  bool crossed;
};

// Runs a whole log through a reader and a presenter in one feed, as a single file. The defaults
// give the three reports of kLog under the name log.txt, which is why the expected messages say
// log.txt:1, log.txt:5 and so on.
Printed present(const ReadOptions &options, const std::string &log = kLog,
                const std::string &file = "log.txt") {
  // Declared before the presenter because the two callbacks append to it by reference: it has to
  // outlive them. The braces set both flags to false.
  Printed printed{};
  Presenter presenter(
      options, [&](const std::string &text) { printed.out += text; },
      [&](const std::string &text) { printed.err += text; });
  LogReader reader(&presenter);
  reader.beginFile(file);
  reader.feed(log.data(), log.size());
  reader.endFile();
  presenter.finish();
  // The flags are read after endFile() and finish(), when the whole input has been taken in. A
  // last report that lacks its closing line is known to be cut off only when the input ends.
  printed.notWhole = presenter.anyNotWhole();
  printed.crossed = presenter.crossedThreshold();
  return printed;
}

// Splits at \n alone: a \r stays inside its line, which the CSV tests rely on. A final newline
// adds no empty entry, and empty text gives an empty vector, so callers check the size before they
// index.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> all;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) all.push_back(line);
  return all;
}

// Seven lines are expected: the header, three rows, the lowest block, the first-to-last change and
// the trend. The columns are compared to the space, so a change of width anywhere in the table
// shows up here.
TEST(Presenter, PrintsARowForEachReportAndTheLowestAndTrend) {
  const Printed printed = present(ReadOptions{});
  const std::vector<std::string> table = lines(printed.out);
  ASSERT_EQ(table.size(), 7u) << printed.out;
  EXPECT_EQ(table[0],
            "report line   regs     total       max largest at      frag "
            "limit   status      label");
  // The two regions add up to 256 + 1024 = 1280 MiB. Fragmentation is the share of that outside
  // the largest block: 1 - 1024/1280 = 0.200.
  EXPECT_EQ(table[1],
            "     1 1         2  1280 MiB  1024 MiB 0x40000000     0.200 "
            "-       whole       10:00");
  // The label is 21 characters long, one over what the column shows, so its first 19 are kept and
  // an ellipsis makes the twentieth.
  EXPECT_EQ(table[2],
            "     2 5         2 768.0 MiB 512.0 MiB 0x40000000     0.333 "
            "-       whole       10:01 \"quoted\", lab\u2026");
  // The region whose size contradicts its range is not counted: the row has 0 regions, no start
  // and no fragmentation. With no label to show, the row ends at the status, without trailing
  // blanks.
  EXPECT_EQ(table[3],
            "     3 9         0  0.00 MiB  0.00 MiB -                  - "
            "-       damaged");
  // A damaged report takes part in the lowest block and in first to last, with its 0 MiB. The
  // trend below leaves it out and works from the two whole reports: 512 - 1024 = -512 MiB per
  // report. Two points fix a line exactly, so nothing is left to judge an interval by.
  EXPECT_EQ(table[4], "Lowest largest block: 0.00 MiB, report 3 (log.txt:9)");
  EXPECT_EQ(table[5],
            "Largest block, first to last: 1024 MiB (report 1) to 0.00 MiB "
            "(report 3), 1024 MiB less");
  EXPECT_EQ(table[6],
            "Trend of the room left to map: no clear trend over all 2 whole "
            "reports (-512.0 MiB/report, 95% interval open: too few "
            "reports)");
  // The two messages point at different lines on purpose: the first at the region line that is
  // wrong (10), the second at the line where its report opens (9).
  EXPECT_EQ(printed.err,
            "log.txt:10: size 99.000 MiB does not match 0x10000000..0x11000000 "
            "(16.000 MiB)\n"
            "tarquellon-read: 1 report not whole: log.txt:9 damaged\n");
  EXPECT_TRUE(printed.notWhole);
}

// Whatever goes to standard output, standard error says why a run fails:
// each report not whole by its place, and last a line that sums them up.
TEST(Presenter, NamesEveryReportNotWholeOnStandardError) {
  const std::string report =
      "Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n"
      "End of address space check\n";
  const std::string opening = "Checking for free address space...\n";
  const std::string alert =
      "tarquellon: alert: The free address-space report stops short at "
      "0x90000000: cannot read\n";
  // The expected err is the complete text, in order, so a message too many fails a case just as a
  // missing one does.
  struct Case {
    const char *name;
    std::string log;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"whole", report, ""},
      {"cut off at the end, below the threshold",
       report + opening +
           "  16.500Mb available from 0x10000000 to 0x11080000\n",
       "tarquellon-read: report 2 (log.txt:4) cut off: the input ends before "
       "its closing line\n"
       "tarquellon-read: report 2 (log.txt:4) has a largest free region of "
       "16.500 MiB, below 100.000 MiB\n"
       "tarquellon-read: 1 report not whole: log.txt:4 cut off\n"},
      {"stopped short, cut off by the next, and damaged",
       report + alert + opening + report +
           "  16.500Mb available from 0x10000000 to 0x11080000\n",
       "tarquellon-read: report 1 (log.txt:1) stops short: The free "
       "address-space report stops short at 0x90000000: cannot read\n"
       "tarquellon-read: report 2 (log.txt:5) cut off: no closing line before "
       "the next report, at line 6\n"
       "tarquellon-read: report 2 (log.txt:5) has a largest free region of "
       "0.000 MiB, below 100.000 MiB\n"
       "log.txt:9: a region line with no opening line before it: a report "
       "whose opening line is lost\n"
       "tarquellon-read: 3 reports not whole: log.txt:1 stops short, "
       "log.txt:5 cut off, log.txt:9 damaged\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.format = OutputFormat::csv;
    // 100 MiB in bytes. The 256 MiB reports stay above it, while 0x11080000 - 0x10000000 =
    // 0x1080000, or 16.5 MiB, and an empty report fall below.
    options.failBelow = 100u << 20;
    EXPECT_EQ(present(options, c.log).err, c.err);
  }
  // Past five, the rest are counted.
  std::string log;
  // Seven openings in a row make seven reports: each of the first six is cut off by the next
  // opening, the seventh by the end of the input. Five are named, leaving 2 to count.
  for (int i = 0; i < 7; ++i) log += opening;
  EXPECT_EQ(lines(present(ReadOptions{}, log).err).back(),
            "tarquellon-read: 7 reports not whole: log.txt:1 cut off, "
            "log.txt:2 cut off, log.txt:3 cut off, log.txt:4 cut off, "
            "log.txt:5 cut off, and 2 more");
  // Five are named, with no count after them.
  const std::string five =
      " reports not whole: log.txt:1 cut off, log.txt:2 cut off, log.txt:3 "
      "cut off, log.txt:4 cut off, log.txt:5 cut off";
  struct Counted {
    int reports;
    std::string line;
  };
  // Both sides of the limit: at 5 no count may follow the names, at 6 the count is 1. The shared
  // text starts with a blank so that the number can be put straight in front of it.
  const Counted counted[] = {{5, "tarquellon-read: 5" + five},
                             {6, "tarquellon-read: 6" + five + ", and 1 more"}};
  for (const Counted &c : counted) {
    SCOPED_TRACE(c.reports);
    std::string cut;
    for (int i = 0; i < c.reports; ++i) cut += opening;
    EXPECT_EQ(lines(present(ReadOptions{}, cut).err).back(), c.line);
  }
}

// The number of characters a terminal shows of text.
size_t shownWidth(const std::string &text) {
  size_t width = 0;
  // In UTF-8 the bytes after the first of a sequence have the form 10xxxxxx, so leaving those out
  // counts characters: the ellipsis, E2 80 A6, adds 1 and not 3. Characters that take two columns
  // or none would be miscounted; the labels here have none.
  for (const char c : text)
    width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

TEST(Presenter, TableRowsFitAHundredColumnsWithAnyLabel) {
  // Exactly 20 characters, the most the label column shows uncut. One more and the cases that
  // expect it back whole would get an ellipsis instead.
  const std::string label20 = "2026-12-18 10:00:00Z";
  struct Case {
    std::string name;
    std::string log;
    std::string label;  // as the row shows it
    bool showFiles;
  };
  // Addresses of twelve hex digits and sizes in the tens of millions of MiB, to fill the number
  // columns as a 64-bit process does.
  const std::string wide64 =
      "  89926420.820Mb available from 0x00001000 to 0x55C2B14D3000\n"
      "  429586.312Mb available from 0x7F9589FAA000 to 0x7FFE6B1FA000\n";
  const std::string limits =
      "tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) "
      "leaves 189.676Mb to map, less than the largest free region "
      "(89926420.820Mb); 61435 of the 65530 mappings that vm.max_map_count "
      "allows are in use, 4095 left\n";
  const std::string opening = "Checking for free address space...\n";
  const std::string closing = "End of address space check\n";
  // A label is cut by what is shown, not by what was read: ESC and BEL become four characters
  // each, so \x1B[2J\x07 takes 11 of the 19 places before the ellipsis and leaves 8 for the date.
  // The last case has the stop alert without its program prefix, and it counts all the same.
  const std::vector<Case> cases = {
      {"a 64-bit report with both limits",
       label20 + " " + opening + wide64 + closing + limits, label20, false},
      {"a label of more than 20 characters, cut",
       "2026-12-18T10:00:00.123456+01:00 app[1234]: " + opening + closing,
       "2026-12-18T10:00:00\u2026", false},
      {"control characters shown, never sent",
       "\x1B[2J\x07" + label20 + " " + opening + closing,
       "\\x1B[2J\\x072026-12-\u2026", false},
      {"bytes that are not UTF-8", "\xFF\xFEx " + opening + closing,
       "\uFFFD\uFFFDx", false},
      {"stops short, with files named",
       label20 + " " + opening + closing +
           "The free address-space report stops short at 0x00001000: why\n",
       label20, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.showFiles = c.showFiles;
    // The list of files is printed from the options, so the name here has to be the one present()
    // passes to beginFile() by default. It adds one line above the header, which is skipped below.
    if (c.showFiles) options.files = {"log.txt"};
    const std::vector<std::string> all = lines(present(options, c.log).out);
    // The header and the row, after the list of files.
    const std::vector<std::string> table(all.begin() + (c.showFiles ? 1 : 0),
                                         all.end());
    ASSERT_GE(table.size(), 2u);
    EXPECT_LE(shownWidth(table[0]), 100u) << table[0];
    EXPECT_LE(shownWidth(table[1]), 100u) << table[1];
    // Compares the end of the row byte for byte, so blanks after the label would fail it too. The
    // row has to be at least as long as the label, or the subtraction wraps round and substr
    // throws.
    EXPECT_EQ(table[1].substr(table[1].size() - c.label.size()), c.label)
        << table[1];
    // A raw ESC in the row would let a log drive the terminal it is shown on; the row may hold it
    // only in its written-out form.
    EXPECT_EQ(table[1].find('\x1B'), std::string::npos);
  }
}

TEST(Presenter, ShowsSizesAsAPersonReadsThem) {
  const std::string log =
      "Checking for free address space...\n"
      "  89926420.820Mb available from 0x00001000 to 0x55C2B14D3000\n"
      "  429586.312Mb available from 0x7F9589FAA000 to 0x7FFE6B1FA000\n"
      "End of address space check\n";
  const std::vector<std::string> table = lines(present(ReadOptions{}, log).out);
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[1],
            "     1 1         2 86.17 TiB 85.76 TiB 0x00001000     0.005 "
            "-       whole");
  EXPECT_EQ(table[2], "Lowest largest block: 85.76 TiB, report 1 (log.txt:1)");
}

// Several files are numbered in the order given and listed once above the
// header: names that end alike are distinguished, and a line number of any
// length keeps its file's number.
TEST(Presenter, NumbersTheFilesWhereSeveralAreRead) {
  ReadOptions options;
  options.showFiles = true;
  options.files = {"logs/host-a.log", "logs/host-b.log", "-", "\x1B[2J.log"};
  Printed printed{};
  Presenter presenter(
      options, [&](const std::string &text) { printed.out += text; },
      [&](const std::string &text) { printed.err += text; });
  LogReader reader(&presenter);
  const std::string kFar = std::string(99999, '\n') + kLog;
  // The order matches options.files, which the file numbers follow. Deduction turns the names into
  // const char *, so names of different lengths still give pairs of one type, as a braced list
  // needs.
  for (const auto &[name, log] :
       {std::pair{"logs/host-a.log", kLog}, std::pair{"logs/host-b.log", kFar},
        std::pair{"-", kLog}, std::pair{"\x1B[2J.log", kLog}}) {
    reader.beginFile(name);
    reader.feed(log.data(), log.size());
    reader.endFile();
  }
  const std::vector<std::string> table = lines(printed.out);
  // Four lines for the files, the header, and three rows for each of the four logs make 17.
  // finish() is not called here, so the rows have to be out by the time each file ends.
  ASSERT_GE(table.size(), 17u);
  EXPECT_EQ(table[0], "file 1: logs/host-a.log");
  EXPECT_EQ(table[1], "file 2: logs/host-b.log");
  EXPECT_EQ(table[2], "file 3: stdin");
  EXPECT_EQ(table[3], "file 4: \\x1B[2J.log");
  EXPECT_EQ(table[4].substr(0, 20), "report line   regs  ");
  // Reports are numbered on through the files, three to each, so report n is at index n + 4: file
  // 2 begins with report 4 at index 8, file 3 with report 7 at 11, file 4 with report 10 at 14.
  EXPECT_EQ(table[5].substr(0, 19), "     1 1:1       2 ");
  EXPECT_EQ(table[6].substr(0, 19), "     2 1:5       2 ");
  EXPECT_EQ(table[7].substr(0, 19), "     3 1:9       0 ");
  // A long place is not cut: 2:100000 is two characters wider than the column, so the rest of the
  // row moves right by two. That is why 21 characters are compared here and 19 elsewhere.
  EXPECT_EQ(table[8].substr(0, 21), "     4 2:100000    2 ");
  EXPECT_EQ(table[9].substr(0, 21), "     5 2:100004    2 ");
  EXPECT_EQ(table[11].substr(0, 19), "     7 3:1       2 ");
  EXPECT_EQ(table[14].substr(0, 19), "    10 4:1       2 ");
}

TEST(Presenter, WritesCsvWithAHeaderAndQuotes) {
  ReadOptions options;
  options.format = OutputFormat::csv;
  // Asking for fits adds its column. Blocks of 256 MiB are counted region by region: report 1
  // holds 256/256 + 1024/256 = 5, report 2 holds 1 + 512/256 = 3, and the damaged report 0.
  options.fits = 0x10000000;  // 256 MiB
  const std::vector<std::string> csv = lines(present(options).out);
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(
      csv[0],
      "report,file,line,label,regions,total_mib,largest_mib,largest_start,"
      "fragmentation,fits,status,reason,limit,mappable,mappings_left,time");
  EXPECT_EQ(csv[1],
            "1,log.txt,1,10:00,2,1280.000,1024.000,0x40000000,0.200,5,whole,,,"
            "1073741824,,");
  // The whole label is written, unlike in the table, where it is cut. The comma and quotes in it
  // put the cell in quotes, with each inner quote doubled.
  EXPECT_EQ(csv[2],
            "2,log.txt,5,\"10:01 \"\"quoted\"\", label\",2,768.000,512.000,"
            "0x40000000,0.333,3,whole,,,536870912,,");
  // A report without a largest block leaves its start and fragmentation empty instead of writing
  // 0, while mappable, which follows the largest block where no limit is nearer, is 0.
  EXPECT_EQ(csv[3],
            "3,log.txt,9,,0,0.000,0.000,,,0,damaged,size 99.000 MiB does not "
            "match 0x10000000..0x11000000 (16.000 MiB),,0,,");
}

TEST(Presenter, CsvIsValidUtf8AndQuotesEveryLineEnd) {
  ReadOptions options;
  options.format = OutputFormat::csv;
  // C0 cannot begin a valid sequence, so AF after it stands alone and the three bad bytes give
  // three replacement characters. The \r has to force quotes too, as many readers of CSV take it
  // for the end of a row.
  const std::string log =
      "a\rb \xFF\xC0\xAF Checking for free address space...\n"
      "End of address space check\n";
  const std::vector<std::string> csv = lines(present(options, log).out);
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[1].substr(0, 30), "1,log.txt,1,\"a\rb \uFFFD\uFFFD\uFFFD\",0,");
}

// A cut sequence (E2 80, the start of U+2026) is one U+FFFD in every form
// the label is shown in, and a byte no sequence holds (C0) one each.
TEST(Presenter, EveryFormReplacesABadSequenceOnce) {
  const std::string log =
      "cut\xE2\x80 x\xC0\xC0 Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n"
      "End of address space check\n";
  const std::string shown = "cut\uFFFD x\uFFFD\uFFFD";
  for (const OutputFormat format :
       {OutputFormat::table, OutputFormat::csv, OutputFormat::json}) {
    SCOPED_TRACE(static_cast<int>(format));
    ReadOptions options;
    options.format = format;
    const std::string out = present(options, log).out;
    EXPECT_NE(out.find(shown), std::string::npos) << out;
    // The search above would still match if a third replacement followed the label's last two.
    // This one rules that out, while the search above catches the cut sequence being replaced byte
    // by byte.
    EXPECT_EQ(out.find("\uFFFD\uFFFD\uFFFD"), std::string::npos) << out;
  }
  // The two drawings are asked for by method after finish(), not sent to a sink, so both sinks
  // discard their text. Both paths are set so that one presenter can be asked for the picture and
  // the page.
  ReadOptions pictures;
  pictures.svgPath = "map.svg";
  pictures.htmlPath = "run.html";
  Presenter presenter(
      pictures, [](const std::string &) {}, [](const std::string &) {});
  LogReader reader(&presenter);
  reader.beginFile("log.txt");
  reader.feed(log.data(), log.size());
  reader.endFile();
  presenter.finish();
  for (const std::string &drawn : {presenter.svg("t"), presenter.page("t")}) {
    EXPECT_NE(drawn.find(shown), std::string::npos);
    EXPECT_EQ(drawn.find("\uFFFD\uFFFD\uFFFD"), std::string::npos);
  }
}

// A text cell that a spreadsheet would run (or strip to one it runs) is
// quoted with a ' before it; a number is never touched, nor text that is
// only quoted for its commas, quotes and line ends.
TEST(Presenter, CsvGuardsTextCellsASpreadsheetWouldRun) {
  struct Case {
    std::string file;
    std::string label;
    std::string start;  // the row's report, file, line and label
  };
  // The first character decides: =, +, -, @, a tab or a \r gets the guard, while a=1 +2 holds the
  // same signs further in and is left bare. A file named - stands for standard input and stays as
  // it is, although the label -2 is guarded.
  const std::vector<Case> cases = {
      {"log.txt", "=HYPERLINK(\"http://x\")",
       "1,log.txt,1,\"'=HYPERLINK(\"\"http://x\"\")\","},
      {"log.txt", "=cmd|' /C calc'!A0", "1,log.txt,1,\"'=cmd|' /C calc'!A0\","},
      {"log.txt", "+1+1", "1,log.txt,1,\"'+1+1\","},
      {"log.txt", "-2", "1,log.txt,1,\"'-2\","},
      {"log.txt", "@SUM(1)", "1,log.txt,1,\"'@SUM(1)\","},
      {"\t=1.log", "x", "1,\"'\t=1.log\",1,x,"},
      {"\r=1.log", "x", "1,\"'\r=1.log\",1,x,"},
      {"=1.log", "x", "1,\"'=1.log\",1,x,"},
      {"-", "x", "1,-,1,x,"},  // standard input
      {"log.txt", "a=1 +2", "1,log.txt,1,a=1 +2,"},
      {"log.txt", "a\rb", "1,log.txt,1,\"a\rb\","},
      {"log.txt", "a\"b", "1,log.txt,1,\"a\"\"b\","},
      {"log.txt", "=caf\xC3\xA9", "1,log.txt,1,\"'=caf\xC3\xA9\","},
  };
  ReadOptions options;
  options.format = OutputFormat::csv;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + " " + c.label);
    const std::string log = c.label +
                            " Checking for free address space...\n"
                            "End of address space check\n";
    const std::vector<std::string> csv =
        lines(present(options, log, c.file).out);
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(csv[1].substr(0, c.start.size()), c.start);
    // The rest of the row is compared to its end, so a guard that reached the number cells, or a
    // cell too many, would show. The reports have no regions, hence the zeros and the empty start
    // and fragmentation.
    EXPECT_EQ(csv[1].substr(c.start.size()), "0,0.000,0.000,,,whole,,,0,,");
  }
}

// A backslash in a label is escaped, in a label of ASCII alone too.
TEST(Presenter, JsonEscapesABackslash) {
  ReadOptions options;
  options.format = OutputFormat::json;
  const std::string out = present(options,
                                  "C:\\logs\\x Checking for free address "
                                  "space...\n"
                                  "End of address space check\n")
                              .out;
  // The text itself is searched as well as parsed: the first shows the escape as it is written,
  // the second that a parser gets back the label with single backslashes.
  EXPECT_NE(out.find(",\"label\":\"C:\\\\logs\\\\x\","), std::string::npos)
      << out;
  EXPECT_EQ(nlohmann::json::parse(lines(out)[0])["label"], "C:\\logs\\x");
}

TEST(Presenter, WritesOneJsonObjectPerReport) {
  ReadOptions options;
  options.format = OutputFormat::json;
  const std::vector<std::string> json =
      lines(present(options, kLog + "\xff label Checking for free address "
                                    "space...\n")
                .out);
  ASSERT_EQ(json.size(), 5u);
  const auto first = nlohmann::json::parse(json[0]);
  EXPECT_EQ(first["report"], 1);
  EXPECT_EQ(first["file"], "log.txt");
  EXPECT_EQ(first["line"], 1);
  EXPECT_EQ(first["label"], "10:00");
  EXPECT_EQ(first["status"], "whole");
  EXPECT_TRUE(first["reason"].is_null());
  // Sizes and addresses are plain byte numbers in JSON, and end is the first address past the
  // region: 536870912 - 268435456 is 256 MiB. With the second region's 1024 MiB that gives the
  // total of 1342177280.
  EXPECT_EQ(first["regions"],
            nlohmann::json::parse(R"([{"start":268435456,"end":536870912},
                                      {"start":1073741824,"end":2147483648}])"));
  EXPECT_EQ(first["total"], 1342177280u);
  EXPECT_EQ(first["largest"], 1073741824u);
  EXPECT_EQ(first["largest_start"], 1073741824u);
  const auto damaged = nlohmann::json::parse(json[2]);
  EXPECT_EQ(damaged["status"], "damaged");
  // A missing value is null and not 0, so it cannot be taken for a block at address 0. The regions
  // stay an array, if an empty one, so a reader can loop over them without a check.
  EXPECT_TRUE(damaged["largest_start"].is_null());
  EXPECT_EQ(damaged["regions"].size(), 0u);
  // A label that is not UTF-8 is still JSON.
  const auto cut = nlohmann::json::parse(json[3]);
  EXPECT_EQ(cut["label"], "\xEF\xBF\xBD label");
  EXPECT_EQ(cut["status"], "cut off");
  // Then the trend's figures.
  const auto summary = nlohmann::json::parse(json[4]);
  // The summary field tells this line from those of the reports. Its count takes in the damaged
  // and the cut-off report, not just the two whole ones.
  EXPECT_EQ(summary["summary"], true);
  EXPECT_EQ(summary["reports"], 4);
}

TEST(Presenter, WritesEachReportsTimeLastInCsvAndJson) {
  const std::string log =
      "2026-12-18T10:00:00.250+01:00 app: Checking for free address space...\n"
      "End of address space check\n"
      "app: Checking for free address space...\n"
      "End of address space check\n"
      "[1797588000] Checking for free address space...\n"
      "End of address space check\n";
  // A written time is kept as it stands, with its fraction and offset. A count of seconds is
  // turned into UTC: 1797588000 is 2026-12-18T10:00:00Z. A label without a time gives an empty
  // cell in CSV and null in JSON.
  const std::vector<std::string> times = {"2026-12-18T10:00:00.250+01:00", "",
                                          "2026-12-18T10:00:00Z"};
  ReadOptions csv;
  csv.format = OutputFormat::csv;
  // With fits asked for as well, the optional field is there too, and the time still has to come
  // after it.
  csv.fits = 0x1000000;
  const std::vector<std::string> rows = lines(present(csv, log).out);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].substr(rows[0].rfind(',')), ",time");
  ReadOptions json = csv;
  json.format = OutputFormat::json;
  const std::vector<std::string> objects = lines(present(json, log).out);
  ASSERT_GE(objects.size(), 3u);
  for (size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i + 1].substr(rows[i + 1].rfind(',') + 1), times[i]);
    // ordered_json keeps the fields as they were written. The default type sorts them by name,
    // which would put total last whatever the presenter wrote.
    const auto object = nlohmann::ordered_json::parse(objects[i]);
    EXPECT_EQ(object.rbegin().key(), "time");
    if (times[i].empty()) {
      EXPECT_TRUE(object["time"].is_null());
    } else {
      EXPECT_EQ(object["time"], times[i]);
    }
  }
}

// The lines on what changed come under the later report's row, so they start at index 3, after the
// header and two rows. The second region kept its start and lost its upper half, 0x60000000 to
// 0x80000000, which is 512 MiB.
TEST(Presenter, ShowsWhatChangedUnderTheRow) {
  ReadOptions options;
  options.changes = true;
  const std::vector<std::string> table = lines(present(options).out);
  ASSERT_GE(table.size(), 8u);
  EXPECT_EQ(table[3],
            "        shrunk at the end by 512.000 MiB: 0x40000000..0x80000000 "
            "(1024.000 MiB) -> 0x40000000..0x60000000 (512.000 MiB)");
  EXPECT_EQ(table[4],
            "        largest block: 1024.000 -> 512.000 MiB, 512.000 MiB lost");
}

TEST(Presenter, TellsTheFirstReportBelowTheThreshold) {
  const uint64_t kMiB = 0x100000;
  struct Case {
    uint64_t below;
    std::string message;  // "": not crossed
  };
  // The largest blocks are 1024 MiB (report 1) and 512 MiB (report 2):
  // exactly a block's size is not below it.
  const std::vector<Case> cases = {
      {512 * kMiB, ""},
      {512 * kMiB + 1,
       "report 2 (log.txt:5) has a largest free region of "
       "512.000 MiB, below 512.000 MiB"},
      {1024 * kMiB + 1,
       "report 1 (log.txt:1) has a largest free region of "
       "1024.000 MiB, below 1024.000 MiB"},
      {0, ""},
  };
  // Cuts kLog before its third report, found by the opening line followed by the 99 MiB region.
  // That report is damaged and has no free block, so it would set notWhole and add messages of its
  // own.
  const std::string log =
      kLog.substr(0, kLog.find("Checking for free address space...\n  99"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.below);
    ReadOptions options;
    options.failBelow = c.below;
    const Printed printed = present(options, log);
    EXPECT_EQ(printed.crossed, !c.message.empty());
    EXPECT_FALSE(printed.notWhole);
    EXPECT_EQ(printed.err,
              c.message.empty() ? "" : "tarquellon-read: " + c.message + "\n");
  }
}

TEST(Presenter, ChartsInPlaceOfTheRows) {
  ReadOptions options;
  options.chart = true;
  const std::string out = present(options).out;
  EXPECT_EQ(out.find("report  line"), std::string::npos);
  // Just the first report reaches the top of the scale, 1024 MiB. The line ends right after its
  // mark, with no blanks for the two lower columns to its right.
  EXPECT_NE(out.find("Largest free block (one report a column)\n"
                     "     1024 MiB |#\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(" MiB\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Lowest largest block:"), std::string::npos);
}

TEST(Presenter, LeavesTheTableOutWhereThePictureTakesItsPlace) {
  // The picture and standard error, with the picture to path.
  const auto pictured = [](const std::string &path, std::string *out,
                           std::string *err) {
    ReadOptions options;
    options.svgPath = path;
    // 600 MiB lies between the largest blocks of report 1 (1024 MiB) and report 2 (512 MiB), so
    // the gate trips at report 2 in both runs.
    options.failBelow = 600u << 20;
    Presenter presenter(
        options, [out](const std::string &text) { *out += text; },
        [err](const std::string &text) { *err += text; });
    LogReader reader(&presenter);
    reader.beginFile("log.txt");
    reader.feed(kLog.data(), kLog.size());
    reader.endFile();
    presenter.finish();
    // The lambda returns a string, so an EXPECT is used: a fatal ASSERT returns without a value
    // and does not compile here.
    EXPECT_TRUE(presenter.crossedThreshold());
    return presenter.svg("log.txt");
  };
  std::string out;
  std::string err;
  const std::string picture = pictured("-", &out, &err);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("report 2 (log.txt:5)"), std::string::npos) << err;
  EXPECT_NE(err.find("log.txt:10: "), std::string::npos) << err;
  std::string table;
  std::string tableErr;
  // Where the picture goes may change nothing but standard output: the picture and the messages
  // are the same for - and for a file, and with a file the table is printed again.
  EXPECT_EQ(picture, pictured("map.svg", &table, &tableErr));
  EXPECT_NE(table, "");
  EXPECT_EQ(err, tableErr);
}

TEST(Presenter, ChartsOverTimeWhereEveryReportHasOne) {
  const std::string report =
      "Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n"
      "End of address space check\n";
  struct Case {
    std::string log;
    std::string axis;  // the chart's last line
  };
  // Seconds and written times may be mixed, and each end of the axis shows its own report's time:
  // the first converted to UTC, the second without a zone because its label has none. One report
  // without a time, first or last, turns the axis back to report numbers.
  const std::vector<Case> cases = {
      {"[1797588000] " + report + "2026-12-18T10:05:00 " + report,
       "2026-12-18T10:00:00Z to 2026-12-18T10:05:00"},
      {"2026-12-18T10:00:00 " + report + "app: " + report, "reports 1 to 2"},
      {"app: " + report + "2026-12-18T10:00:00 " + report, "reports 1 to 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.log);
    ReadOptions options;
    options.chart = true;
    const std::vector<std::string> chart = lines(present(options, c.log).out);
    ASSERT_GE(chart.size(), 23u);
    // The 15 blanks are the width of the scale, as in "     1024 MiB |", so the text begins under
    // the first column. Index 20 counts from the chart's title, so a chart of another height moves
    // this line.
    EXPECT_EQ(chart[20], std::string(15, ' ') + c.axis);
  }
}

TEST(Presenter, SaysSoWhenThereIsNoReport) {
  EXPECT_EQ(lines(present(ReadOptions{}, "just other lines\n").out).back(),
            "No reports.");
  // A gate on the trend has nothing to judge: no line of its own beside
  // the one that says no report was read.
  ReadOptions gated;
  gated.failTrend = TrendRate{"1M/h", false, 1.0 * 0x100000};
  const Printed printed = present(gated, "just other lines\n");
  EXPECT_EQ(printed.err.find("--fail-trend"), std::string::npos) << printed.err;
}

}  // namespace

namespace {

// Two reports: 1024 MiB free under an address-space limit that leaves
// 189.676 MiB, with 4095 mappings left; then 512 MiB and no limit.
const std::string kLimitedLog =
    "Checking for free address space...\n"
    "  1024.000Mb available from 0x40000000 to 0x80000000\n"
    "End of address space check\n"
    "tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) "
    "leaves 189.676Mb to map, less than the largest free region "
    "(1024.000Mb); 61435 of the 65530 mappings that vm.max_map_count allows "
    "are in use, 4095 left\n"
    "Checking for free address space...\n"
    "  512.000Mb available from 0x40000000 to 0x60000000\n"
    "End of address space check\n";
// 189.676 x 1048576 is 198889701.376, kept as whole bytes. The alert gives three decimals, so this
// is as near to the real room as the log can tell.
constexpr uint64_t kLeft = 198889701;  // 189.676 MiB, as printed

TEST(Presenter, CarriesNearerLimitsIntoEveryFormat) {
  ReadOptions json;
  json.format = OutputFormat::json;
  const std::vector<std::string> objects =
      lines(present(json, kLimitedLog).out);
  ASSERT_EQ(objects.size(), 3u);
  const auto limited = nlohmann::json::parse(objects[0]);
  EXPECT_EQ(limited["limit"], "RLIMIT_AS, vm.max_map_count");
  EXPECT_EQ(limited["mappable"], kLeft);
  EXPECT_EQ(limited["mappings_left"], 4095);
  // The limit bounds mappable and leaves largest alone: the block is still 1024 MiB. The second
  // report has no limit, so its mappable is simply its largest block, 512 MiB.
  EXPECT_EQ(limited["largest"], 1073741824u);
  const auto free = nlohmann::json::parse(objects[1]);
  EXPECT_TRUE(free["limit"].is_null());
  EXPECT_EQ(free["mappable"], 536870912u);
  EXPECT_TRUE(free["mappings_left"].is_null());

  ReadOptions csv;
  csv.format = OutputFormat::csv;
  EXPECT_EQ(lines(present(csv, kLimitedLog).out)[1],
            "1,log.txt,1,,1,1024.000,1024.000,0x40000000,0.000,whole,,"
            "\"RLIMIT_AS, vm.max_map_count\",198889701,4095,");

  const std::vector<std::string> table =
      lines(present(ReadOptions{}, kLimitedLog).out);
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[1],
            "     1 1         1  1024 MiB  1024 MiB 0x40000000     0.000 "
            "AS+maps whole");
  // The report with the least room need not be the one with the lowest block: here report 2 has
  // the smaller block, 512 MiB, but report 1 can map just 189.7 MiB of its 1024. This line comes
  // between first to last and the trend, and makes up the seventh line with two rows.
  EXPECT_EQ(table[5],
            "Least room left to map: 189.7 MiB, report 1 (log.txt:1), "
            "RLIMIT_AS, vm.max_map_count");
}

// mappings_left comes from a limit on mappings alone, the room left to
// map from a limit on bytes alone: a report with one of them has the
// other's cell empty (null in JSON).
TEST(Presenter, TellsEachNearerLimitOnItsOwn) {
  struct Case {
    std::string alert;
    std::string csvEnd;  // limit,mappable,mappings_left,time
    uint64_t mappable;
    int64_t mappingsLeft;  // -1: null
  };
  // The last case has 0 mappings left, which has to be written as 0: an empty cell or null would
  // say that no such limit was told. In the first and last cases mappable stays the whole block,
  // 1073741824.
  const std::vector<Case> cases = {
      {"61435 of the 65530 mappings that vm.max_map_count allows are in use, "
       "4095 left",
       ",vm.max_map_count,1073741824,4095,", 1073741824, 4095},
      {"The address-space limit (RLIMIT_AS, 195.312Mb) leaves 189.676Mb to "
       "map, less than the largest free region (1024.000Mb)",
       ",RLIMIT_AS,198889701,,", kLeft, -1},
      {"61435 of the 65530 mappings that vm.max_map_count allows are in use, "
       "0 left",
       ",vm.max_map_count,1073741824,0,", 1073741824, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alert);
    const std::string log =
        "Checking for free address space...\n"
        "  1024.000Mb available from 0x40000000 to 0x80000000\n"
        "End of address space check\n"
        "tarquellon: alert: " +
        c.alert + "\n";
    ReadOptions csv;
    csv.format = OutputFormat::csv;
    const std::vector<std::string> rows = lines(present(csv, log).out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(rows[1].size() - c.csvEnd.size()), c.csvEnd);
    ReadOptions json;
    json.format = OutputFormat::json;
    const auto object = nlohmann::json::parse(lines(present(json, log).out)[0]);
    EXPECT_EQ(object["mappable"], c.mappable);
    if (c.mappingsLeft < 0) {
      EXPECT_TRUE(object["mappings_left"].is_null());
    } else {
      EXPECT_EQ(object["mappings_left"], c.mappingsLeft);
    }
  }
}

TEST(Presenter, GatesAndFitsOnTheRoomALimitLeaves) {
  struct Case {
    std::string name;
    uint64_t failBelow;
    uint64_t fits;
    std::string message;    // "": not crossed
    std::string firstFits;  // the fits field of the first report
  };
  constexpr uint64_t kMiB = 0x100000;
  // Gates and fits take the lesser of the block and what the limits leave. In blocks of 16 MiB,
  // 189.676 MiB holds 11 where the region alone would hold 64. In blocks of 4096 bytes the room
  // would hold 48556, but each needs a mapping and 4095 are left.
  const std::vector<Case> cases = {
      {"the limit trips where the block would not", 200 * kMiB, 0,
       "report 1 (log.txt:1) leaves 189.676 MiB to map under its nearer "
       "limit (RLIMIT_AS, vm.max_map_count), below 200.000 MiB",
       ""},
      {"exactly what the limit leaves is not below it", kLeft, 0, "", ""},
      {"one byte more is", kLeft + 1, 0,
       "report 1 (log.txt:1) leaves 189.676 MiB to map under its nearer "
       "limit (RLIMIT_AS, vm.max_map_count), below 189.676 MiB",
       ""},
      {"fits bounded by the bytes the limit leaves", 0, 16 * kMiB, "", "11"},
      {"fits bounded by the mappings left", 0, 4096, "", "4095"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.format = OutputFormat::json;
    options.failBelow = c.failBelow;
    options.fits = c.fits;
    const Printed printed = present(options, kLimitedLog);
    EXPECT_EQ(printed.crossed, !c.message.empty());
    EXPECT_EQ(printed.err,
              c.message.empty() ? "" : "tarquellon-read: " + c.message + "\n");
    if (!c.firstFits.empty()) {
      const auto first = nlohmann::json::parse(lines(printed.out)[0]);
      // Compared as JSON text, so a count written as a string would fail: its dump would carry
      // quotes.
      EXPECT_EQ(first["fits"].dump(), c.firstFits);
    }
  }
}

}  // namespace

namespace {

// Rotated files named newest first (soak.log, then soak.log.1): where every
// report has a time, the first and last are the earliest and the latest,
// the first read of equal times the earliest and the last read the latest;
// where one has none, they are as read.
TEST(Presenter, FirstToLastGoesByTimeWhereEveryReportHasOne) {
  // Builds a report with one region of the given MiB, its stamp in front of each line. The end
  // address is worked out from the size, since a mismatch would make the report damaged: 300 MiB
  // ends at 0x22C00000. Sizes must stay below 3840, where the 32-bit end address would wrap to 0.
  const auto report = [](const std::string &stamp, int mib) {
    const std::string label = stamp.empty() ? "" : stamp + " ";
    char region[96];
    std::snprintf(region, sizeof region,
                  "  %d.000Mb available from 0x10000000 to 0x%08X\n", mib,
                  0x10000000u + static_cast<unsigned>(mib) * 0x100000u);
    return label + "Checking for free address space...\n" + label + region +
           label + "End of address space check\n";
  };
  struct Case {
    const char *name;
    std::vector<std::pair<std::string, std::string>> files;  // name, log
    std::string line;
  };
  const std::string older =
      report("2026-12-18T10:00:00Z", 300) + report("2026-12-18T10:01:00Z", 200);
  const std::string newer =
      report("2026-12-18T11:00:00Z", 100) + report("2026-12-18T11:01:00Z", 90);
  // The numbers in brackets stay in the order read, whichever report is the earlier. With the
  // newest file first, its reports are 1 and 2, so the change runs from report 3 to report 2. With
  // equal times the 60 MiB report lies between first and last and is not named. In the last case
  // the one report without a time puts all five back in the order read.
  const std::vector<Case> cases = {
      {"newest first",
       {{"soak.log", newer}, {"soak.log.1", older}},
       "300.0 MiB (report 3) to 90.00 MiB (report 2), 210.0 MiB less"},
      {"oldest first",
       {{"soak.log.1", older}, {"soak.log", newer}},
       "300.0 MiB (report 1) to 90.00 MiB (report 4), 210.0 MiB less"},
      {"equal times",
       {{"a.log", report("2026-12-18T10:00:00Z", 50) +
                      report("2026-12-18T10:00:00Z", 60)},
        {"b.log", report("2026-12-18T10:00:00Z", 70)}},
       "50.00 MiB (report 1) to 70.00 MiB (report 3), 20.00 MiB more"},
      {"no times, newest first",
       {{"soak.log", report("", 100) + report("", 90)},
        {"soak.log.1", report("", 300) + report("", 200)}},
       "100.0 MiB (report 1) to 200.0 MiB (report 4), 100.0 MiB more"},
      {"one report without a time",
       {{"soak.log", newer}, {"soak.log.1", older + report("", 80)}},
       "100.0 MiB (report 1) to 80.00 MiB (report 5), 20.00 MiB less"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    Presenter presenter(
        ReadOptions{}, [&](const std::string &text) { out += text; },
        [](const std::string &) {});
    LogReader reader(&presenter);
    for (const auto &[name, log] : c.files) {
      reader.beginFile(name);
      reader.feed(log.data(), log.size());
      reader.endFile();
    }
    presenter.finish();
    // The line breaks on both sides pin the whole line, so nothing may follow the change.
    EXPECT_NE(out.find("\nLargest block, first to last: " + c.line + "\n"),
              std::string::npos)
        << out;
  }
}

// Three equal reports would each do as the lowest, and the first is to be named, so a later report
// has to be strictly lower to take its place.
TEST(Presenter, TheFirstOfEqualReportsIsTheLowest) {
  const std::string report =
      "Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n"
      "End of address space check\n";
  const std::vector<std::string> table =
      lines(present(ReadOptions{}, report + report + report).out);
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[4], "Lowest largest block: 256.0 MiB, report 1 (log.txt:1)");
  // Neither more nor less.
  EXPECT_EQ(table[5],
            "Largest block, first to last: 256.0 MiB (report 1) to 256.0 MiB "
            "(report 3)");
}

// A log read as a pipe that falls quiet after every line: each report shown
// once its closing line is there, each late alert amending it.
Printed presentQuietly(const ReadOptions &options, const std::string &log) {
  Printed printed{};
  Presenter presenter(
      options, [&](const std::string &text) { printed.out += text; },
      [&](const std::string &text) { printed.err += text; });
  LogReader reader(&presenter);
  // The name is that of standard input, so a comparison with present() has to pass - there too, or
  // the places in the rows and messages would differ.
  reader.beginFile("-");
  for (const std::string &line : lines(log)) {
    // lines() took the line end off, so it is put back: the reader is to get the same bytes as
    // from a file, provided the log ends with a newline.
    const std::string fed = line + "\n";
    reader.feed(fed.data(), fed.size());
    reader.idle();
  }
  reader.endFile();
  presenter.finish();
  printed.notWhole = presenter.anyNotWhole();
  printed.crossed = presenter.crossedThreshold();
  return printed;
}

// Alerts that come after their reports' rows were shown: the rows amended,
// and all else (the other rows, the summary, the gates and standard error)
// as from a file.
TEST(Presenter, WeighsALateAlertAsFromAFile) {
  const std::string report =
      "Checking for free address space...\n"
      "  1024.000Mb available from 0x40000000 to 0x80000000\n"
      "End of address space check\n";
  const std::string limit =
      "tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) "
      "leaves 189.676Mb to map, less than the largest free region "
      "(1024.000Mb)\n";
  const std::string stops =
      "tarquellon: alert: The free address-space report stops short at "
      "0x90000000: cannot read\n";
  // An alert belongs to the report before it: the limit and the first stop to report 2, the second
  // stop to report 3. That makes three amendments, two of them to one report, with reports 1 and 4
  // left as they were.
  const std::string log =
      report + report + limit + stops + report + stops + report;
  const struct {
    OutputFormat format;
    const char *amendedLine;  // what marks an amended row
  } cases[] = {{OutputFormat::table, "report "},
               {OutputFormat::json, ",\"amended\":true}"},
               {OutputFormat::csv, nullptr}};
  for (const auto &c : cases) {
    // With 500 MiB the gate trips on report 2 alone, through the 189.676 MiB its late limit
    // leaves. The blocks are 1024 MiB each, so a gate that judged a report when its row was shown,
    // and never again, would miss it.
    for (const uint64_t below : {uint64_t{0}, uint64_t{500} << 20}) {
      SCOPED_TRACE(testing::Message()
                   << static_cast<int>(c.format) << " " << below);
      ReadOptions options;
      options.format = c.format;
      options.failBelow = below;
      const Printed file = present(options, log, "-");
      const Printed pipe = presentQuietly(options, log);
      // The same lines; live, each as the alert that tells it came.
      std::vector<std::string> pipeErr = lines(pipe.err);
      std::vector<std::string> fileErr = lines(file.err);
      std::sort(pipeErr.begin(), pipeErr.end());
      std::sort(fileErr.begin(), fileErr.end());
      EXPECT_EQ(pipeErr, fileErr);
      EXPECT_EQ(pipe.crossed, file.crossed);
      EXPECT_EQ(pipe.crossed, below != 0);
      EXPECT_EQ(pipe.notWhole, file.notWhole);
      // Each report's last row, an amended one in place of the one before.
      std::vector<std::string> last;
      std::vector<std::string> amended;
      // Maps a report's number, as text, to its place in last. An amended row then overwrites the
      // earlier one where it stands, and the order stays that of the file.
      std::map<std::string, size_t> rowOf;
      for (const std::string &line : lines(pipe.out)) {
        std::string key;
        std::string row = line;
        if (c.format == OutputFormat::table) {
          // Picks out lines such as "report 2: ...", with the colon at index 8. The header begins
          // with "report " as well but has no colon, so find gives npos and it is kept as a row.
          // Numbers of up to four digits fit before index 12.
          if (line.rfind("report ", 0) == 0 && line.find(':') < 12) {
            amended.push_back(line);
            continue;
          }
        } else if (c.format == OutputFormat::json) {
          auto object = nlohmann::json::parse(line);
          if (object.contains("amended")) {
            EXPECT_EQ(object["amended"], true);
            // Taken out so that the amended object can equal the file's, which has no such field.
            object.erase("amended");
            amended.push_back(line);
          }
          // The summary has no report field, so its key stays empty and it is added as a line of
          // its own. Parsing and dumping sorts the fields, and the file's lines get the same
          // treatment below, so the comparison does not look at their order.
          if (object.contains("report")) key = object["report"].dump();
          row = object.dump(-1, ' ', false,
                            nlohmann::json::error_handler_t::replace);
        } else {
          // An amended CSV row is known by its repeated report number in the first cell. The
          // header's first cell is a word, so it gets a place of its own.
          key = line.substr(0, line.find(','));
        }
        const auto found = key.empty() ? rowOf.end() : rowOf.find(key);
        if (found != rowOf.end()) {
          last[found->second] = row;
        } else {
          if (!key.empty()) rowOf[key] = last.size();
          last.push_back(row);
        }
      }
      std::vector<std::string> fileRows;
      for (const std::string &line : lines(file.out)) {
        fileRows.push_back(c.format != OutputFormat::json
                               ? line
                               : nlohmann::json::parse(line).dump(
                                     -1, ' ', false,
                                     nlohmann::json::error_handler_t::replace));
      }
      if (c.format == OutputFormat::table) {
        // The rows as shown; what follows them, the file's.
        ASSERT_EQ(last.size(), fileRows.size());
        // The first five lines are the header and four rows. The live rows went out before their
        // alerts and cannot match the file's, so just the summary after them is compared.
        EXPECT_EQ(
            std::vector<std::string>(last.begin() + 5, last.end()),
            std::vector<std::string>(fileRows.begin() + 5, fileRows.end()));
        // Each amendment tells all that is known of its report so far: the second for report 2
        // repeats the limit before adding the stop, so the latest line can be read without the one
        // before.
        EXPECT_EQ(amended,
                  (std::vector<std::string>{
                      "report 2: RLIMIT_AS leaves 189.7 MiB to map",
                      "report 2: RLIMIT_AS leaves 189.7 MiB to map; stops "
                      "short: The free address-space report stops short at "
                      "0x90000000: cannot read",
                      "report 3: stops short: The free address-space report "
                      "stops short at 0x90000000: cannot read"}));
      } else {
        EXPECT_EQ(last, fileRows) << pipe.out;
        if (c.format == OutputFormat::json) {
          EXPECT_EQ(amended.size(), 3u);
        }
      }
    }
  }
}

}  // namespace
