// size_option_test.cc: SIZE as users write it.
#include "reader/options/size_option.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Runs a table of texts through parseSize(), with accepted and refused ones side by side at each
// limit.
TEST(SizeOption, ReadsBytesAndPowersOf1024) {
  const std::string kUnits =
      "the unit must be B, K, KiB, M, MiB, G, GiB, T or TiB (powers of 1024)";
  const std::string kNumber =
      "a size is a number and a unit, such as 512M or 1.5G";
  const std::string kTooLarge = "more than 18446744073709551615 bytes";
  struct Case {
    std::string text;
    bool ok;
    // Compared for accepted texts alone; the refused rows hold 0 as a filler.
    uint64_t bytes;
    std::string problem;  // after "'TEXT': " where it is refused
  };
  // The large rows sit on either side of 2^64. 16777216T is 2^24 * 2^40, exactly one too many,
  // while 16777215.999999999T falls 1099.5 bytes short of it and rounds up to
  // 18446744073709550517. At the small end 0.001K is 1.024 bytes and becomes 2, but 0.0009K is
  // 0.9216 bytes and is refused rather than rounded up to 1.
  const std::vector<Case> cases = {
      {"0B", true, 0, ""},
      {"4096B", true, 4096, ""},
      {"1K", true, 1024, ""},
      {"1KiB", true, 1024, ""},
      {"16M", true, 16u << 20, ""},
      {"16MiB", true, 16u << 20, ""},
      {"2G", true, uint64_t{2} << 30, ""},
      {"1GiB", true, uint64_t{1} << 30, ""},
      {"1.5G", true, uint64_t{3} << 29, ""},
      {"1T", true, uint64_t{1} << 40, ""},
      {"2TiB", true, uint64_t{2} << 40, ""},
      {"0.999999999T", true, 1099511626677, ""},  // rounded up
      {"16777215.999999999T", true, 18446744073709550517u, ""},
      {"0.5K", true, 512, ""},
      {"1.001K", true, 1026, ""},  // 1025.024 bytes, rounded up
      {"0.000000001G", true, 2, ""},
      {"18446744073709551615B", true, UINT64_MAX, ""},
      {"1.5B", true, 2, ""},
      {"0.5B", false, 0, "less than a byte"},
      {"0.000000001B", false, 0, "less than a byte"},
      {"0.0009K", false, 0, "less than a byte"},
      {"0.001K", true, 2, ""},  // 1.024 bytes
      {"18446744073709551616B", false, 0, kTooLarge},
      {"17179869184G", false, 0, kTooLarge},
      {"16777216T", false, 0, kTooLarge},
      {"", false, 0, kNumber},
      {"M", false, 0, kNumber},
      {"-1M", false, 0, kNumber},
      {"1.M", false, 0, "a digit must follow the point"},
      {".5M", false, 0, kNumber},
      {"1.0000000001G", false, 0, "at most nine decimals"},
      {"1m", false, 0, kUnits},
      {"1g", false, 0, kUnits},
      {"1GB", false, 0, kUnits},
      {"1MB", false, 0, kUnits},
      {"1 G", false, 0, kUnits},
      {"1P", false, 0, kUnits},
      {"1b", false, 0, kUnits},
      {"1BB", false, 0, kUnits},
      // A number alone is never taken: bytes or MiB, it cannot tell.
      {"200", false, 0, "give a unit (200M); 200B for bytes"},
      {"0", false, 0, "give a unit (0M); 0B for bytes"},
      {"1.5", false, 0, "give a unit (1.5M); 1.5B for bytes"},
      {"200B", true, 200, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 12345, so a success that never stored its result would be noticed.
    uint64_t bytes = 12345;
    std::string problem;
    // A wrong verdict ends the whole test at this row, as neither branch below would then mean
    // anything; the trace names the text.
    ASSERT_EQ(parseSize(c.text, &bytes, &problem), c.ok);
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes);
      // An accepted text must leave problem untouched. It is declared inside the loop, so nothing
      // carries over from the row before.
      EXPECT_EQ(problem, "");
    } else {
      // refuse() puts the quoted text in front of each reason, so the table holds the reason
      // alone.
      EXPECT_EQ(problem, "'" + c.text + "': " + c.problem);
    }
  }
}

}  // namespace
