// row_writers_test.cc: sizes as a person reads them in a column 9 wide.
#include "reader/row_writers.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(RowWriters, ShowsSizesInMebibytesBelowATebibyte) {
  constexpr uint64_t kMiB = 0x100000;
  constexpr uint64_t kTiB = kMiB << 20;
  struct Case {
    uint64_t bytes;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {0, "0.000"},
      {1248 * kMiB, "1248.000"},
      {99999 * kMiB - 1, "99999.000"},
      {100000 * kMiB - 1, "100000.00"},
      {100000 * kMiB, "100000.00"},
      {1000000 * kMiB, "1000000.0"},
      {kTiB - 1, "1048576.0"},
      {kTiB, "1.00 TiB"},
      {100 * kTiB - kMiB, "100.0 TiB"},
      {99 * kTiB, "99.00 TiB"},
      {0x7FFFFFFFF000, "128.0 TiB"},
      {uint64_t{1} << 48, "256.0 TiB"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string out;
    appendSizeForPerson(&out, c.bytes);
    EXPECT_EQ(out, c.shown);
    EXPECT_LE(out.size(), 9u);
  }
  EXPECT_EQ(sizeText(38 * kMiB), "38.000 MiB");
  EXPECT_EQ(sizeText(2 * kTiB), "2.00 TiB");
}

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
