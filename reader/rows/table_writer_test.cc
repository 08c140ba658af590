// table_writer_test.cc: the table's header and rows column by column: each
// at its width and past it, labels and limits cut and made safe for a
// terminal, and the same row whether the files are shown or not.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/rows/row_writers.h"
#include "reader/rows/writer_test_util.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// The characters a row takes on a terminal: UTF-8 counted by its
// characters.
size_t shownWidth(const std::string &text) {
  size_t width = 0;
  for (const char c : text) {
    width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return width;
}

std::string row(const RowWriter &writer, const LogReport &report,
                const ReportFigures &figures) {
  std::string out;
  writer.row(report, figures, &out);
  return out;
}

std::string row(const RowWriter &writer, const LogReport &report) {
  return row(writer, report, figuresOf(report, 0));
}

// Written twice, once for the header and once for a row, the columns meet
// in one header: each right-aligned header ends where its figures end.
TEST(TableWriter, WritesTheHeaderOverTheColumns) {
  struct Case {
    const char *name;
    RowOptions options;
    std::string header;
  };
  RowOptions fits;
  fits.fits = true;
  RowOptions files;
  files.showFiles = true;
  files.files = {"a.log", "-", "\x1B[2J.log", "\xFF.log", "a.log"};
  const std::vector<Case> cases = {
      {"the columns",
       {},
       "report line   regs     total       max largest at      frag limit   "
       "status      label\n"},
      {"with fits", fits,
       "report line   regs     total       max largest at      frag limit   "
       "    fits status      label\n"},
      {"each file listed once above it, made safe for a terminal", files,
       "file 1: a.log\n"
       "file 2: stdin\n"
       "file 3: \\x1B[2J.log\n"
       "file 4: \uFFFD.log\n"
       "file 5: a.log\n"
       "report line   regs     total       max largest at      frag limit   "
       "status      label\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string header;
    tableWriter(c.options)->header(&header);
    EXPECT_EQ(header, c.header);
  }
}

// Each column at its width, and a figure wider than its column pushes the
// rest of the row along by its excess, never into the next column. Where
// the files are shown the row is laid out the other way (column by
// column, not put at once): the line's "1:7" takes the place of "7", and
// the rest of the row is the same.
TEST(TableWriter, LaysEachColumnAtItsWidth) {
  struct Case {
    const char *name;
    LogReport report;
    std::string row;  // without its line end
  };
  LogReport widestCounts = reportOf({}, "x");
  widestCounts.number = UINT64_MAX;
  widestCounts.line = UINT64_MAX;
  LogReport manyRegions = reportOf({}, "x");
  for (uint64_t i = 0; i < 10000; ++i) {
    manyRegions.regions.push_back(
        {(i + 1) * 0x2000, (i + 1) * 0x2000 + 0x1000});
  }
  const std::vector<Case> cases = {
      {"a report of no region", reportOf({}, ""),
       "     1 7         0  0.00 MiB  0.00 MiB -                  - -       "
       "whole"},
      {"a 32-bit report",
       reportOf({{0x10000000, 0x20000000}, {0x40000000, 0x80000000}}, "10:00"),
       "     1 7         2  1280 MiB  1024 MiB 0x40000000     0.200 -       "
       "whole       10:00"},
      {"a 64-bit address, as wide as its column",
       reportOf({{0x1000, 0x10000000}, {0x7F9589FAA000, 0x7FFE6B1FA000}}, "x"),
       "     1 7         2 419.8 GiB 419.5 GiB 0x7F9589FAA000 0.001 -       "
       "whole       x"},
      {"the widest address, past its column",
       reportOf({{0xFFFFFFFFFFFF0000, 0xFFFFFFFFFFFFF000}}, "x"),
       "     1 7         1  0.06 MiB  0.06 MiB 0xFFFFFFFFFFFF0000 0.000 -    "
       "   whole       x"},
      {"the most bytes, past the sizes' columns",
       reportOf({{0, UINT64_MAX}}, "x"),
       "     1 7         1 16777216 TiB 16777216 TiB 0x00000000     0.000 -  "
       "     whole       x"},
      {"the widest sizes below 100000 TiB",
       reportOf({{0x10000000, 0x10000000 + 99999 * (kMiB << 20)}}, "x"),
       "     1 7         1 99999 TiB 99999 TiB 0x10000000     0.000 -       "
       "whole       x"},
      {"more regions than the column's four digits", manyRegions,
       "     1 7      10000 39.06 MiB  0.00 MiB 0x00002000     1.000 -       "
       "whole       x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(row(*tableWriter({}), c.report), c.row + "\n");
    RowOptions files;
    files.showFiles = true;
    files.files = {"log.txt"};
    std::string shown = c.row;
    shown.replace(7, 6, "1:7   ");
    EXPECT_EQ(row(*tableWriter(files), c.report), shown + "\n");
  }
  // Twenty digits in the report's and the line's columns.
  EXPECT_EQ(row(*tableWriter({}), widestCounts),
            "18446744073709551615 18446744073709551615    0  0.00 MiB  0.00 "
            "MiB -                  - -       whole       x\n");
  RowOptions files;
  files.showFiles = true;
  files.files = {"log.txt"};
  EXPECT_EQ(row(*tableWriter(files), widestCounts),
            "18446744073709551615 1:18446744073709551615    0  0.00 MiB  0.00 "
            "MiB -                  - -       whole       x\n");
}

// The limit's short name in its seven columns, cut with "…" past them, a
// control character shown as \xNN and counted as the four it takes; the
// fits column beside it where it is asked for; each status in its eleven.
TEST(TableWriter, ShowsLimitsFitsAndStatusInTheirColumns) {
  struct Case {
    const char *name;
    std::string limits;  // the names the host's alerts gave
    ReportStatus status;
    uint64_t fits;  // shown where non-zero
    std::string row;
  };
  const std::string start =
      "     1 7         1 256.0 MiB 256.0 MiB 0x10000000     0.000 ";
  const std::vector<Case> cases = {
      {"the address-space limit", "RLIMIT_AS", ReportStatus::whole, 0,
       "AS      whole       x"},
      {"both, as wide as the column", "RLIMIT_AS, vm.max_map_count",
       ReportStatus::whole, 0, "AS+maps whole       x"},
      {"a name past the column, cut", "RLIMIT_DATA, vm.max_map_count",
       ReportStatus::whole, 0, "DATA+m\u2026 whole       x"},
      {"a control character", "\x1B", ReportStatus::whole, 0,
       "\\x1B    whole       x"},
      {"two control characters, past the column", "\x1B\x1B",
       ReportStatus::whole, 0, "\\x1B\u2026   whole       x"},
      {"bytes that are not UTF-8", "\xFF\xFE", ReportStatus::whole, 0,
       "\uFFFD\uFFFD      whole       x"},
      {"stops short, as wide as its column", "", ReportStatus::stopsShort, 0,
       "-       stops short x"},
      {"cut off", "", ReportStatus::cutOff, 0, "-       cut off     x"},
      {"damaged", "", ReportStatus::damaged, 0, "-       damaged     x"},
      {"fits", "", ReportStatus::whole, 5, "-              5 whole       x"},
      {"fits as wide as its column", "", ReportStatus::whole, 99999999,
       "-       99999999 whole       x"},
      {"the most fits, past its column", "", ReportStatus::whole, UINT64_MAX,
       "-       18446744073709551615 whole       x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report = reportOf({{0x10000000, 0x20000000}}, "x");
    report.limits.names = c.limits;
    report.status = c.status;
    ReportFigures figures = figuresOf(report, 0);
    figures.fits = c.fits;
    for (const bool showFiles : {false, true}) {
      SCOPED_TRACE(showFiles ? "files shown" : "put at once");
      RowOptions options;
      options.fits = c.fits != 0;
      options.showFiles = showFiles;
      options.files = {"log.txt"};
      std::string expected = start + c.row + "\n";
      if (showFiles) expected.replace(7, 6, "1:7   ");
      EXPECT_EQ(row(*tableWriter(options), report, figures), expected);
    }
  }
}

// The label in its twenty characters, whatever its bytes: cut with "…",
// a control character shown as \xNN (four characters), a byte that is not
// UTF-8 as U+FFFD; no row ends in a space, whatever its label.
TEST(TableWriter, CutsTheLabelToItsTwentyCharacters) {
  struct Case {
    const char *name;
    std::string label;
    std::string shown;
  };
  const std::string e = "\u00E9";  // é, two bytes
  std::string twentyE;
  for (int i = 0; i < 20; ++i) twentyE += e;
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"spaces at its end, left out as at any row's end", "x  ", "x"},
      {"spaces alone", "   ", ""},
      {"twenty characters", "2026-12-18 10:00:00Z", "2026-12-18 10:00:00Z"},
      {"twenty-one, cut", "2026-12-18T10:00:00.1", "2026-12-18T10:00:00\u2026"},
      {"twenty of two bytes each", twentyE, twentyE},
      {"twenty-one of two bytes each, cut", twentyE + e,
       twentyE.substr(0, 38) + "\u2026"},
      {"a control character",
       "a\x07"
       "b",
       "a\\x07b"},
      {"five control characters, as wide as the column", "\x01\x02\x03\x04\x05",
       "\\x01\\x02\\x03\\x04\\x05"},
      {"six control characters, cut where the next does not fit",
       "\x01\x02\x03\x04\x05\x06", "\\x01\\x02\\x03\\x04\u2026"},
      {"the terminal's own sequences, CSI written as UTF-8",
       "\x1B[2J\xC2\x9B"
       "1m",
       "\\x1B[2J\\x9B1m"},
      {"a C1 control written as UTF-8", "a\u0085b", "a\\x85b"},
      {"bytes that are not UTF-8", "\xFF\xFEx", "\uFFFD\uFFFDx"},
      {"a sequence cut short, one U+FFFD", "cut\xE2\x80", "cut\uFFFD"},
  };
  const std::string start =
      "     1 7         1 256.0 MiB 256.0 MiB 0x10000000     0.000 -       "
      "whole";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const LogReport report = reportOf({{0x10000000, 0x20000000}}, c.label);
    const std::string expected =
        start + (c.shown.empty() ? "" : "       " + c.shown) + "\n";
    EXPECT_EQ(row(*tableWriter({}), report), expected);
    RowOptions files;
    files.showFiles = true;
    files.files = {"log.txt"};
    std::string shown = expected;
    shown.replace(7, 6, "1:7   ");
    EXPECT_EQ(row(*tableWriter(files), report), shown);
  }
}

// A terminal of 100 columns takes the header and a row of the widest
// figures a report holds but for the most bytes and 64-bit addresses past
// 0x7FFFFFFFFFFF: six digits of report and line, 9999 regions, sizes of
// nine characters, a 64-bit address, both limits, the widest status and a
// label of twenty characters.
TEST(TableWriter, FitsAHundredColumns) {
  LogReport report;
  report.number = 999999;
  report.file = "log.txt";
  report.line = 999999;
  report.label = "2026-12-18T10:00:00.123456+01:00";  // cut to twenty
  for (uint64_t i = 0; i < 9998; ++i) {
    report.regions.push_back({(i + 1) * 0x2000, (i + 1) * 0x2000 + 0x1000});
  }
  report.regions.push_back(
      {0x100000000000, 0x100000000000 + 10 * (kMiB << 20)});
  report.status = ReportStatus::stopsShort;
  report.limits.names = "RLIMIT_AS, vm.max_map_count";
  std::string header;
  tableWriter({})->header(&header);
  const std::string shown = row(*tableWriter({}), report);
  EXPECT_EQ(shown,
            "999999 999999 9999 10.00 TiB 10.00 TiB 0x100000000000 0.000 "
            "AS+maps stops short 2026-12-18T10:00:00\u2026\n");
  EXPECT_LE(shownWidth(header), 101u);  // with its line end
  EXPECT_EQ(shownWidth(shown), 101u) << shown;
}

}  // namespace
