// person_size_test.cc: sizes as a person reads them, each with its unit.
#include "reader/text/person_size.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Sizes just either side of a rounding edge or a change of unit are checked against their exact
// text, as that is where a figure gains a digit and loses a decimal. Signed amounts are checked
// for rounding to whole bytes, sign and upper limit.
constexpr uint64_t kMiB = 0x100000;
constexpr uint64_t kGiB = kMiB << 10;
constexpr uint64_t kTiB = kMiB << 20;

TEST(PersonSize, WritesEverySizeWithItsUnitInNineCharacters) {
  struct Case {
    uint64_t bytes;
    std::string shown;
  };
  // kMiB / 200 is 5242, just under the true half hundredth, 5242.88: 5242 * 100 + 524288 is
  // 1048488, less than one MiB, so 0.00; 5243 gives 1048588, so 0.01. The unit is chosen before
  // rounding, so a byte less than 10000 MiB still reads in MiB.
  const std::vector<Case> cases = {
      {0, "0.00 MiB"},
      {kMiB / 200, "0.00 MiB"},  // under half a hundredth
      {kMiB / 200 + 1, "0.01 MiB"},
      {10 * kMiB - kMiB / 200 - 1, "9.99 MiB"},
      {100 * kMiB - kMiB / 200 - 1, "99.99 MiB"},
      {100 * kMiB - kMiB / 200, "100.0 MiB"},  // a half goes up
      {16 * kMiB, "16.00 MiB"},
      {521530572, "497.4 MiB"},  // 497.371 MiB
      {1000 * kMiB - kMiB / 20 - 1, "999.9 MiB"},
      {1000 * kMiB - kMiB / 20, "1000 MiB"},
      {1248 * kMiB, "1248 MiB"},
      {10000 * kMiB - 1, "10000 MiB"},
      {10000 * kMiB, "9.77 GiB"},
      {112 * kGiB, "112.0 GiB"},
      {kTiB - 1, "1024 GiB"},
      {kTiB, "1.00 TiB"},
      {99 * kTiB, "99.00 TiB"},
      {100 * kTiB - kMiB, "100.0 TiB"},
      {0x7FFFFFFFF000, "128.0 TiB"},
      {uint64_t{1} << 56, "65536 TiB"},
      {UINT64_MAX, "16777216 TiB"},  // past any process's space
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(sizeText(c.bytes), c.shown);
    std::string out = "at ";
    appendSizeForPerson(&out, c.bytes);
    EXPECT_EQ(out, "at " + c.shown);
    // Five digits, a space and the unit make nine characters; 100000 TiB would make ten.
    if (c.bytes < 100000 * kTiB) {
      EXPECT_LE(c.shown.size(), 9u);
    }
  }
}

TEST(PersonSize, WritesASignedAmountWithItsSign) {
  EXPECT_EQ(signedSizeText(-307.983 * 1048576), "-308.0 MiB");
  EXPECT_EQ(signedSizeText(20.5 * 1048576), "20.50 MiB");
  EXPECT_EQ(signedSizeText(-0.2), "0.00 MiB");
  EXPECT_EQ(signedSizeText(-0.002 * 1048576), "0.00 MiB");
  EXPECT_EQ(signedSizeText(-0.006 * 1048576), "-0.01 MiB");
  // Rounded to the nearest byte before the hundredths of a MiB: 0.005 MiB
  // is 5242.88 bytes.
  EXPECT_EQ(signedSizeText(-5242.6), "-0.01 MiB");
  EXPECT_EQ(signedSizeText(5242.6), "0.01 MiB");
  EXPECT_EQ(signedSizeText(-5242.4), "0.00 MiB");
  EXPECT_EQ(signedSizeText(-3.0 * static_cast<double>(kTiB)), "-3.00 TiB");
  // An amount past 2^64 becomes UINT64_MAX without a cast, which would be undefined for so large a
  // double.
  EXPECT_EQ(signedSizeText(1e30), "16777216 TiB");
}

}  // namespace
