// row_writers_test.cc: the table's rows name each file by its number.
#include "reader/rows/row_writers.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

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

}  // namespace
