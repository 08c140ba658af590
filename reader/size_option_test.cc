// size_option_test.cc: SIZE as users write it.
#include "reader/size_option.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Runs a table of texts through parseSize, comparing the answer for each and the byte count for
// those accepted. The pairs around 2^64 pin the overflow checks, for digits alone and for a unit.
TEST(SizeOption, ReadsBytesAndPowersOf1024) {
  struct Case {
    std::string text;
    bool ok;
    uint64_t bytes;
  };
  const std::vector<Case> cases = {
      {"0", true, 0},
      {"4096", true, 4096},
      {"1K", true, 1024},
      {"1KiB", true, 1024},
      {"16M", true, 16u << 20},
      {"16MiB", true, 16u << 20},
      {"2G", true, uint64_t{2} << 30},
      {"1GiB", true, uint64_t{1} << 30},
      {"1.5G", true, uint64_t{3} << 29},
      {"0.5K", true, 512},
      {"1.001K", true, 1026},  // 1025.024 bytes, rounded up
      {"0.000000001G", true, 2},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"17179869184G", false, 0},
      {"", false, 0},
      {"M", false, 0},
      {"-1M", false, 0},
      {"1.M", false, 0},
      {".5M", false, 0},
      {"1.0000000001G", false, 0},
      {"1m", false, 0},
      {"1MB", false, 0},
      {"1 M", false, 0},
      {"1T", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t bytes = 12345;
    // A wrong answer ends the whole test here, while a wrong count below lets the loop go on; the
    // trace names the text in either case.
    ASSERT_EQ(parseSize(c.text, &bytes), c.ok);
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

}  // namespace
