// csv_writer_test.cc: CSV fields quoted, doubled and guarded as a
// spreadsheet needs them, every row read back as the fields it was
// written from, and the figures at their widest.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/rows/row_writers.h"
#include "reader/rows/writer_test_util.h"
#include "reader/time/log_time.h"

namespace {

// One record of RFC 4180 CSV, its line end included, as its fields; a
// record that breaks the form (a quote in a field not quoted, text after a
// closing quote, no line end) fails the test that reads it.
std::vector<std::string> readRecord(const std::string &record) {
  std::vector<std::string> fields(1);
  size_t at = 0;
  while (at < record.size()) {
    std::string &field = fields.back();
    if (record[at] == '"') {
      for (++at;; ++at) {
        if (at >= record.size()) {
          ADD_FAILURE() << "a quoted field not closed: " << record;
          return fields;
        }
        if (record[at] == '"') {
          if (at + 1 < record.size() && record[at + 1] == '"') {
            field += '"';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        field += record[at];
      }
    } else {
      while (at < record.size() && record[at] != ',' && record[at] != '\n') {
        if (record[at] == '"' || record[at] == '\r') {
          ADD_FAILURE() << "a quote or CR in a field not quoted: " << record;
        }
        field += record[at++];
      }
    }
    if (at < record.size() && record[at] == ',') {
      fields.emplace_back();
      ++at;
    } else if (at + 1 == record.size() && record[at] == '\n') {
      return fields;
    } else {
      ADD_FAILURE() << "text after a field at " << at << ": " << record;
      return fields;
    }
  }
  ADD_FAILURE() << "no line end: " << record;
  return fields;
}

std::string row(const RowOptions &options, const LogReport &report,
                const ReportFigures &figures) {
  std::string out;
  csvWriter(options)->row(report, figures, &out);
  return out;
}

// A field as it stands where it needs nothing; quoted, its quotes doubled,
// where it holds a comma, a quote or a line end; bytes that are not UTF-8
// as U+FFFD; and one a spreadsheet would take for a formula (or strip to
// one) quoted with a ' before it.
TEST(CsvWriter, QuotesDoublesAndGuardsAField) {
  struct Case {
    const char *name;
    std::string text;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"plain", "10:00 app", "10:00 app"},
      {"a comma", "a,b", "\"a,b\""},
      {"a quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a quote alone", "\"", "\"\"\"\""},
      {"a line feed", "a\nb", "\"a\nb\""},
      {"a carriage return", "a\rb", "\"a\rb\""},
      {"a CR LF", "a\r\nb", "\"a\r\nb\""},
      {"a tab inside", "a\tb", "a\tb"},
      {"UTF-8", "r\u00E9sum\u00E9 \u20AC", "r\u00E9sum\u00E9 \u20AC"},
      {"a byte that is not UTF-8",
       "a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"a sequence cut short, one U+FFFD", "cut\xE2\x80", "cut\uFFFD"},
      {"an overlong form and a surrogate", "\xC0\xAF\xED\xA0\x80",
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"not UTF-8 and a comma", "\xFF,", "\"\uFFFD,\""},
      {"=, a formula", "=1+2", "\"'=1+2\""},
      {"+", "+1", "\"'+1\""},
      {"-", "-1", "\"'-1\""},
      {"@", "@SUM(A1)", "\"'@SUM(A1)\""},
      {"a tab first", "\t=1", "\"'\t=1\""},
      {"a CR first", "\r=1", "\"'\r=1\""},
      {"standard input's -, alone", "-", "-"},
      {"two -", "--", "\"'--\""},
      {"a formula with quotes and commas", "=HYPERLINK(\"x\",\"y\")",
       "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"= after the first character", "1=1", "1=1"},
      {"a space first", " =1", " =1"},
      {"not UTF-8 first, then =", "\xFF=1", "\uFFFD=1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string field = "x,";  // appended to what is there
    appendCsvField(&field, c.text);
    EXPECT_EQ(field, "x," + c.field);
  }
}

TEST(CsvWriter, WritesTheHeader) {
  RowOptions fits;
  fits.fits = true;
  RowOptions files;
  files.showFiles = true;
  files.files = {"a.log", "b.log"};
  for (const RowOptions &options : {RowOptions{}, files}) {
    std::string header;
    csvWriter(options)->header(&header);
    EXPECT_EQ(header,
              "report,file,line,label,regions,total_mib,largest_mib,"
              "largest_start,fragmentation,status,reason,limit,mappable,"
              "mappings_left,time\n");
  }
  std::string header;
  csvWriter(fits)->header(&header);
  EXPECT_EQ(header,
            "report,file,line,label,regions,total_mib,largest_mib,"
            "largest_start,fragmentation,fits,status,reason,limit,mappable,"
            "mappings_left,time\n");
}

// Each field of a row: the exact figures (MiB to three decimals, the
// address as the report writes it), nothing where a figure is not, the
// status and reason of a report not whole, and the figures at their
// widest.
TEST(CsvWriter, WritesEachReportsFigures) {
  struct Case {
    const char *name;
    LogReport report;
    std::string row;
  };
  LogReport limited = reportOf({{0x10000000, 0x40000000}}, "x");
  limited.limits = {"RLIMIT_AS, vm.max_map_count", true, 0x8000000, true, 4095};
  LogReport cut = reportOf({{0x10000000, 0x20000000}}, "x");
  cut.status = ReportStatus::cutOff;
  cut.reason = "no \"End\" line, the input ended";
  LogReport damaged = reportOf({}, "");
  damaged.status = ReportStatus::damaged;
  damaged.reason = "-a line not the module's";
  LogReport widest = reportOf({{0, UINT64_MAX}}, "x");
  widest.number = UINT64_MAX;
  widest.line = UINT64_MAX;
  widest.limits.mappings = true;
  widest.limits.mappingsLeft = UINT64_MAX;
  LogReport noneLeft = reportOf({{0x10000000, 0x20000000}}, "x");
  noneLeft.limits = {"vm.max_map_count", false, 0, true, 0};
  const std::vector<Case> cases = {
      {"a report of no region", reportOf({}, ""),
       "1,log.txt,7,,0,0.000,0.000,,,whole,,,0,,\n"},
      {"a 32-bit report",
       reportOf({{0x10000000, 0x20000000}, {0x40000000, 0x80000000}}, "10:00"),
       "1,log.txt,7,10:00,2,1280.000,1024.000,0x40000000,0.200,whole,,,"
       "1073741824,,\n"},
      {"a 64-bit report",
       reportOf({{0x1000, 0x10000000}, {0x7F9589FAA000, 0x7FFE6B1FA000}}, "x"),
       "1,log.txt,7,x,2,429842.309,429586.312,0x7F9589FAA000,0.001,whole,,,"
       "450453897216,,\n"},
      {"the widest address",
       reportOf({{0xFFFFFFFFFFFF0000, 0xFFFFFFFFFFFFF000}}, "x"),
       "1,log.txt,7,x,1,0.059,0.059,0xFFFFFFFFFFFF0000,0.000,whole,,,61440,,"
       "\n"},
      {"both limits, their names quoted for the comma between", limited,
       "1,log.txt,7,x,1,768.000,768.000,0x10000000,0.000,whole,,\"RLIMIT_AS, "
       "vm.max_map_count\",134217728,4095,\n"},
      {"no mapping left", noneLeft,
       "1,log.txt,7,x,1,256.000,256.000,0x10000000,0.000,whole,,"
       "vm.max_map_count,268435456,0,\n"},
      {"cut off, its reason quoted", cut,
       "1,log.txt,7,x,1,256.000,256.000,0x10000000,0.000,cut off,\"no "
       "\"\"End\"\" line, the input ended\",,268435456,,\n"},
      {"damaged, its reason guarded", damaged,
       "1,log.txt,7,,0,0.000,0.000,,,damaged,\"'-a line not the module's\",,"
       "0,,\n"},
      {"the widest figures", widest,
       "18446744073709551615,log.txt,18446744073709551615,x,1,"
       "17592186044416.000,17592186044416.000,0x00000000,0.000,whole,,,"
       "18446744073709551615,18446744073709551615,\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(row({}, c.report, figuresOf(c.report, 0)), c.row);
  }
}

// The fits column where it is asked for, and the time last, in ISO 8601
// as the log wrote it.
TEST(CsvWriter, WritesFitsAndTheTime) {
  struct Case {
    const char *name;
    uint64_t fits;
    std::optional<LogTime> time;
    std::string end;  // the row from its status
  };
  const int64_t day = daysFromCivil(2026, 12, 18) * 86400;
  const std::vector<Case> cases = {
      {"none", 0, std::nullopt, "whole,,,268435456,,\n"},
      {"fits", 5, std::nullopt, "5,whole,,,268435456,,\n"},
      {"the most fits", UINT64_MAX, std::nullopt,
       "18446744073709551615,whole,,,268435456,,\n"},
      {"a time in UTC", 0, LogTime{day + 36000, 0, 0, LogTime::Zone::utc, 0},
       "whole,,,268435456,,2026-12-18T10:00:00Z\n"},
      {"a time with its offset and a part of a second", 0,
       LogTime{day + 36000, 250000000, 3, LogTime::Zone::offset, 60},
       "whole,,,268435456,,2026-12-18T10:00:00.250+01:00\n"},
      {"fits and a time of no zone", 1,
       LogTime{day + 36000, 0, 0, LogTime::Zone::none, 0},
       "1,whole,,,268435456,,2026-12-18T10:00:00\n"},
  };
  const std::string start = "1,log.txt,7,x,1,256.000,256.000,0x10000000,0.000,";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const LogReport report = reportOf({{0x10000000, 0x20000000}}, "x");
    ReportFigures figures = figuresOf(report, 0);
    figures.fits = c.fits;
    figures.time = c.time;
    RowOptions options;
    options.fits = c.fits != 0;
    EXPECT_EQ(row(options, report, figures), start + c.end);
  }
}

// Whatever the text in the file's name, the label, the reason or the
// limits' names, a row reads back as its sixteen fields (fifteen and
// fits), each the text it was written from, made UTF-8 and with the ' of
// a guarded field before it.
TEST(CsvWriter, EveryRowReadsBackAsItsFields) {
  struct Case {
    const char *name;
    std::string text;
    std::string read;  // the field as a reader gets it back
  };
  const std::vector<Case> cases = {
      {"plain", "app", "app"},
      {"empty", "", ""},
      {"commas and quotes", "\"a\", \"b\",", "\"a\", \"b\","},
      {"line ends", "a\r\nb\nc\r", "a\r\nb\nc\r"},
      {"a formula", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"a formula after a tab", "\t@x", "'\t@x"},
      {"not UTF-8", "\xFF\xFE,\xE2\x80", "\uFFFD\uFFFD,\uFFFD"},
      {"UTF-8", "\u00E9\u20AC\U0001F600", "\u00E9\u20AC\U0001F600"},
  };
  const std::vector<std::string> header = readRecord(
      "report,file,line,label,regions,total_mib,largest_mib,"
      "largest_start,fragmentation,fits,status,reason,limit,"
      "mappable,mappings_left,time\n");
  const auto field = [&header](const std::vector<std::string> &fields,
                               const std::string &name) {
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) {
      if (header[i] == name) return fields[i];
    }
    return std::string("(none)");
  };
  RowOptions options;
  options.fits = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report = reportOf({{0x10000000, 0x20000000}}, c.text);
    report.file = c.text;
    report.status = ReportStatus::damaged;
    report.reason = c.text;
    report.limits.names = c.text;
    const std::vector<std::string> fields =
        readRecord(row(options, report, figuresOf(report, 0)));
    ASSERT_EQ(fields.size(), header.size());
    for (const char *name : {"file", "label", "reason", "limit"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(field(fields, name), c.read);
    }
    EXPECT_EQ(field(fields, "status"), "damaged");
    EXPECT_EQ(field(fields, "mappable"), "268435456");
  }
}

}  // namespace
