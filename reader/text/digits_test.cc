// digits_test.cc: numbers put two digits at a time, against printf, at
// every boundary of their length.
#include "reader/text/digits.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Every power of ten and of two, and the numbers either side of it.
std::vector<uint64_t> boundaries() {
  std::vector<uint64_t> values = {0, UINT64_MAX, UINT64_MAX - 1};
  // The loop has no condition because power * 10 would overflow past 10^19. The test against
  // UINT64_MAX / 10 comes after the insert, so 10^19 itself is still covered before the break.
  for (uint64_t power = 1;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    if (power > UINT64_MAX / 10) break;
  }
  for (int bit = 0; bit < 64; ++bit) {
    const uint64_t power = uint64_t{1} << bit;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  return values;
}

TEST(Digits, DecimalAndAddressesAsPrintfAtEveryLength) {
  struct Form {
    const char *format;
    char *(*put)(char *, uint64_t);
  };
  // Both functions share one signature, so one loop drives them. The 08 in the second format
  // matches the eight digits putAddress writes at least.
  const Form forms[] = {{"%" PRIu64, putDecimal}, {"0x%08" PRIX64, putAddress}};
  for (const Form &form : forms) {
    for (const uint64_t value : boundaries()) {
      SCOPED_TRACE(std::string(form.format) + " of " + std::to_string(value));
      char expected[32];
      std::snprintf(expected, sizeof expected, form.format, value);
      char text[kMostDigits];
      char *end = form.put(text, value);
      // Neither function writes a NUL, so the length comes from the pointer answered.
      EXPECT_EQ(std::string(text, static_cast<size_t>(end - text)), expected);
    }
  }
  // 0 must count as one digit, which decimalDigits gets by taking value | 1.
  for (const uint64_t value : boundaries()) {
    SCOPED_TRACE(value);
    EXPECT_EQ(decimalDigits(value), std::to_string(value).size());
  }
}

TEST(Digits, LeadingZerosToTheCountAsked) {
  struct Case {
    uint64_t value;
    size_t count;
    const char *text;
  };
  // A count of 17 takes two rounds of eight and a last single digit. A count too small keeps the
  // low digits: 999 in 2 gives "99".
  const std::vector<Case> cases = {
      {0, 3, "000"},       {7, 3, "007"},
      {42, 1, "2"},        {123456789, 9, "123456789"},
      {5, 9, "000000005"}, {12345678, 16, "0000000012345678"},
      {999, 2, "99"},      {100000000, 17, "00000000100000000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.count));
    char text[kMostDigits];
    putDigitsBefore(text + c.count, c.value, c.count);
    EXPECT_EQ(std::string(text, c.count), c.text);
  }
}

}  // namespace
