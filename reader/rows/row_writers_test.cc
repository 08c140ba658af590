// row_writers_test.cc: the table's rows name each file by its number; its
// cells, CSV's fields and the summary at their edges.
#include "reader/rows/row_writers.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/rows/summary.h"

namespace {

// A file named twice takes the first's number, wherever its reports come
// in the order; a file not among those given is shown by its name.
TEST(RowWriters, NumbersEachFileAsItWasGiven) {
  RowOptions options;
  options.showFiles = true;
  options.files = {"a.log", "b.log", "a.log", "c.log", "d.log"};
  const std::unique_ptr<RowWriter> table = tableWriter(options);
  struct Case {
    const char *file;
    std::string shown;  // the line's column
  };
  const std::vector<Case> cases = {
      {"b.log", "2:7"}, {"b.log", "2:7"}, {"a.log", "1:7"},
      {"c.log", "4:7"}, {"d.log", "5:7"}, {"x.log", "x.log:7"},
      {"c.log", "4:7"}, {"a.log", "1:7"}, {"b.log", "2:7"},
      {"d.log", "5:7"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    LogReport report;
    report.number = 3;
    report.file = c.file;
    report.line = 7;
    std::string row;
    table->row(report, ReportFigures{}, &row);
    std::istringstream columns(row);
    std::string number;
    std::string line;
    columns >> number >> line;
    EXPECT_EQ(line, c.shown) << row;
  }
}

// The table of several files: a report with no regions has no
// fragmentation to show, and a limit's name is cut to its column of 7.
TEST(RowWriters, TableCellsAtTheirEdges) {
  RowOptions options;
  options.showFiles = true;
  options.files = {"a.log", "b.log"};
  const std::unique_ptr<RowWriter> table = tableWriter(options);
  struct Case {
    const char *name;
    uint64_t total;
    const char *limits;
    const char *cell;    // in the row
    const char *absent;  // not in it
  };
  const Case cases[] = {
      {"no regions", 0, "", "-                  - -       whole", "nan"},
      {"one byte of regions", 1, "", "0.0", "nan"},
      {"a long limit name", 5, "RLIMIT_RTPRIO", " RTPRIO ", "RTPRIO…"},
      {"a longer limit name", 5, "RLIMIT_MSGQUEUE", " MSGQUE… ", "MSGQUEU"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report;
    report.number = 1;
    report.file = "b.log";
    report.line = 7;
    report.limits.names = c.limits;
    ReportFigures figures;
    figures.total = figures.largestSize = c.total;
    std::string row;
    table->row(report, figures, &row);
    EXPECT_NE(row.find(c.cell), std::string::npos) << row;
    EXPECT_EQ(row.find(c.absent), std::string::npos) << row;
  }
}

TEST(RowWriters, CsvFieldsQuotedWhereTheyMustBe) {
  struct Case {
    std::string text;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"a.log", "a.log"}, {"a\nb.log", "\"a\nb.log\""}, {"a\rb", "\"a\rb\""},
      {"a,b", "\"a,b\""}, {"a\"b", "\"a\"\"b\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    appendCsvField(&out, c.text);
    EXPECT_EQ(out, c.field);
  }
}

// The least room left to map is the lowest of the reports a limit bounds,
// whichever order they come in.
TEST(Summary, LeastRoomLeftIsTheLowest) {
  constexpr uint64_t kMiB = 0x100000;
  struct Case {
    std::vector<uint64_t> mib;
    const char *lowest;
  };
  const std::vector<Case> cases = {{{30, 10, 20}, "report 2 (a.log:20)"},
                                   {{10, 30, 20}, "report 1 (a.log:10)"},
                                   {{20, 30, 10}, "report 3 (a.log:30)"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lowest);
    Summary summary;
    uint64_t number = 0;
    for (const uint64_t mib : c.mib) {
      LogReport report;
      report.number = ++number;
      report.file = "a.log";
      report.line = number * 10;
      report.limits.room = true;
      report.limits.names = "RLIMIT_AS";
      ReportFigures figures;
      figures.largestSize = 100 * kMiB;
      figures.mappable = mib * kMiB;
      summary.add(report, figures);
    }
    EXPECT_NE(summary.text().find("Least room left to map: 10.00 MiB, " +
                                  std::string(c.lowest) + ", RLIMIT_AS\n"),
              std::string::npos)
        << summary.text();
  }
}

}  // namespace
