// whole_number_test.cc: digits alone, up to the bound and not one past it.
#include "command_line/whole_number.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace {

TEST(WholeNumber, TakesDigitsUpToTheBoundAndNothingElse) {
  constexpr uint64_t kMost64 = UINT64_MAX;
  // With the bound at UINT64_MAX, comparing a finished sum with it can refuse nothing:
  // 18446744073709551616 would wrap to 0 and pass. Those rows hold only if overflow is noticed
  // while the digits are read.
  const struct {
    const char *text;
    uint64_t most;
    bool taken;
    uint64_t value;
  } cases[] = {
      {"0", 10, true, 0},
      {"10", 10, true, 10},
      {"11", 10, false, 0},
      {"0010", 10, true, 10},
      {"9", 8, false, 0},
      {"1", 0, false, 0},
      {"0", 0, true, 0},
      {"18446744073709551615", kMost64, true, kMost64},
      {"18446744073709551616", kMost64, false, 0},
      {"99999999999999999999", kMost64, false, 0},
      {"", 10, false, 0},
      {"+1", 10, false, 0},
      {"-1", 10, false, 0},
      {" 1", 10, false, 0},
      {"1 ", 10, false, 0},
      {"1x", 10, false, 0},
      {"0x1", 10, false, 0},
      {"1.0", 10, false, 0},
      // The characters either side of the digits.
      {"/", 10, false, 0},
      {":", 10, false, 0},
      {"1:", 100, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 12345, so finding it afterwards shows that a refused text left the value
    // unwritten.
    uint64_t value = 12345;
    EXPECT_EQ(parseWholeNumber(c.text, c.most, &value), c.taken);
    EXPECT_EQ(value, c.taken ? c.value : 12345u);
  }
  // Null is refused just as empty text is, and it too leaves the value as it was.
  uint64_t value = 7;
  EXPECT_FALSE(parseWholeNumber(nullptr, 10, &value));
  EXPECT_EQ(value, 7u);
}

}  // namespace
