// row_writers_test.cc: sizes as a person reads them in a column 9 wide.
#include "reader/row_writers.h"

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

}  // namespace
