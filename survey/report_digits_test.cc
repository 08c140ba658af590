// report_digits_test.cc: the report's figures, and the module's region line
// made of them, byte for byte as the target's own printf makes them, at
// every boundary of their length and rounding.
#include "survey/report_digits.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/region_line_format.h"
#include "survey/report_words.h"

namespace {

// Holds the integer-only writers and formatRegionLine to the text that snprintf makes from the
// same values. put and formattedLine turn what the code writes into strings, while printfMebibytes
// and printfLine make the expected text from the size as a double. The tables also pin chosen
// values to literal text, so that agreement with printf is not the only evidence. Values too large
// for uintptr_t are left out of the region-line checks, so on a 32-bit target the wider sizes go
// to putMebibytes alone.
constexpr uint64_t kMebibyte = uint64_t{1} << 20;
// A sixteenth of a MiB, 62.5 thousandths: each odd multiple of it lies exactly halfway between two
// thousandths, where rounding goes to the even one.
constexpr uint64_t kSixtyFourKiB = uint64_t{1} << 16;

// The line as printf prints it: "%08lX" where unsigned long holds an
// address, and "%08llX" where it does not (64-bit Windows).
std::string printfLine(uintptr_t start, uintptr_t size) {
  char line[128];
  // The product is exact, being by a power of two, so past 2^53 only the cast rounds the size, and
  // "%.3f" then rounds once more.
  const double mebibytes = static_cast<double>(size) * kBytesToMebibytes;
  if constexpr (sizeof(unsigned long) >= sizeof(uintptr_t)) {
    std::snprintf(line, sizeof line, "  %.3f%s0x%08lX%s0x%08lX\n", mebibytes,
                  kRegionMarker, static_cast<unsigned long>(start), kRegionTo,
                  static_cast<unsigned long>(start + size));
  } else {
    std::snprintf(line, sizeof line, "  %.3f%s0x%08llX%s0x%08llX\n", mebibytes,
                  kRegionMarker, static_cast<unsigned long long>(start),
                  kRegionTo, static_cast<unsigned long long>(start + size));
  }
  return line;
}

// A size as "%.3f" prints it, of the double the report's line is given.
std::string printfMebibytes(uint64_t size) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(size) * kBytesToMebibytes);
  return text;
}

// The writers add no terminating NUL, so the string's length comes from the end they answer. The
// longest figure, putDecimal's 20 digits, fits in text.
std::string put(char *(*writer)(char *, uint64_t), uint64_t value) {
  char text[32];
  char *const end = writer(text, value);
  return std::string(text, static_cast<size_t>(end - text));
}

std::string formattedLine(uintptr_t start, uintptr_t size) {
  char line[kRegionLineCapacity];
  const size_t length = formatRegionLine(start, size, line);
  // Equal only if the NUL stands exactly at the answered length, with none before it.
  EXPECT_EQ(std::strlen(line), length);
  return std::string(line, length);
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(value));
  return text;
}

// True of every value where uintptr_t has 64 bits; with 32 it turns away 2^32 and above, which a
// cast would cut short.
bool fits(uint64_t value) { return value <= UINTPTR_MAX; }

struct SizeCase {
  const char *name;
  uint64_t size;
  const char *printed;  // the size as printed; null: as printf prints it
};

TEST(ReportDigits, PrintsEachSizeAsPrintfDoes) {
  const uint64_t p53 = uint64_t{1} << 53;
  const uint64_t p54 = uint64_t{1} << 54;
  // A thousandth of a MiB is 1048.576 bytes, so half of one is 524.288. Just above 2^53 a double
  // holds only even byte counts: 525 extra bytes become 524, under the half, and print .000, while
  // 527 become 528, over it, and print .001.
  std::vector<SizeCase> cases = {
      {"nothing", 0, "0.000"},
      {"one byte", 1, "0.000"},
      {"a page", 0x1000, "0.004"},
      {"16 MiB", 16 * kMebibyte, "16.000"},
      {"16 MiB and a page", 16 * kMebibyte + 0x1000, "16.004"},
      {"a half, down to the even", 16 * kMebibyte + kSixtyFourKiB, "16.062"},
      {"a half, up to the even", 16 * kMebibyte + 3 * kSixtyFourKiB, "16.188"},
      {"a byte under a half", 16 * kMebibyte + kSixtyFourKiB - 1, "16.062"},
      {"a byte over a half", 16 * kMebibyte + kSixtyFourKiB + 1, "16.063"},
      {"an even multiple of 64 KiB is no half", 16 * kMebibyte + 0x20000,
       "16.125"},
      {"a half at 1/16 MiB", kSixtyFourKiB, "0.062"},
      {"a half at 15/16 MiB", 15 * kSixtyFourKiB, "0.938"},
      {"the last half below 4 GiB", 0xffff0000, "4095.938"},
      {"4 GiB less a byte", 0xffffffff, "4096.000"},
      {"the largest 32-bit size less 1 KiB", 0xfffffbff, "4095.999"},
      {"4 GiB", uint64_t{1} << 32, "4096.000"},
      {"4 GiB and a byte", (uint64_t{1} << 32) + 1, "4096.000"},
      {"a half above 4 GiB", (uint64_t{1} << 32) + kSixtyFourKiB, "4096.062"},
      {"2^53 less a byte rounds up to it", p53 - 1, "8589934592.000"},
      {"2^53 less 1 KiB and a byte", p53 - 1025, "8589934591.999"},
      {"2^53", p53, "8589934592.000"},
      {"2^53 and a byte: the double rounds to the even", p53 + 1,
       "8589934592.000"},
      {"2^53 and 2 bytes", p53 + 2, "8589934592.000"},
      {"2^53 and 3 bytes: the double rounds up", p53 + 3, "8589934592.000"},
      {"a half above 2^53", p53 + kSixtyFourKiB, "8589934592.062"},
      {"2^53 and 525 bytes: the double's even 524 is below half a "
       "thousandth",
       p53 + 525, "8589934592.000"},
      {"2^53 and 527 bytes: the double's even 528 is above it", p53 + 527,
       "8589934592.001"},
      {"a half and a byte above 2^53, rounded by the double",
       p53 + 3 * kSixtyFourKiB + 1, "8589934592.188"},
      {"2^54 and 2 bytes: the double rounds to the even", p54 + 2, nullptr},
      {"2^54 and 6 bytes: the double rounds up", p54 + 6, nullptr},
      {"2^64 less 2 KiB, the largest double below 2^64", UINT64_MAX - 2047,
       "17592186044415.998"},
      {"2^64 less 1 KiB and a byte rounds down", UINT64_MAX - 1024,
       "17592186044415.998"},
      {"2^64 less 1 KiB: the double rounds to 2^64", UINT64_MAX - 1023,
       "17592186044416.000"},
      {"the largest 64-bit size", UINT64_MAX, "17592186044416.000"},
  };
  // 9.9995, 99.9995, ... MiB: a byte over the last that prints 9.999 and
  // its 9s rounds up to the next power of ten.
  uint64_t power = 1;
  // 13 is the last power that fits: 10^13 MiB is about 1.05e19 bytes, under UINT64_MAX's 1.84e19,
  // and 10^14 MiB would wrap.
  for (int digits = 1; digits <= 13; ++digits) {
    power *= 10;
    // 524 bytes short is less than the half thousandth of 524.288 and rounds up; 525 short is more
    // and rounds down. From 10^10 MiB on, sizes pass 2^53 and the double's own rounding comes
    // first, so these cases take printf's answer instead of a literal.
    const uint64_t up = power * kMebibyte - 524;
    cases.push_back({"the last size below a power of ten", up - 1, nullptr});
    cases.push_back({"rounds up to a power of ten", up, nullptr});
  }
  // The carry in roundedMebibytes: 999 whole and 999 thousandths round to 1000 thousandths, which
  // must become one more whole MiB.
  cases.push_back(
      {"999.9995 MiB and a little", 1000 * kMebibyte - 524, "1000.000"});
  cases.push_back(
      {"999.9995 MiB less a little", 1000 * kMebibyte - 525, "999.999"});
  // Sizes that grow by a little more than three times each.
  for (uint64_t size = 1; size < (uint64_t{1} << 62); size = size * 3 + 7) {
    // Sizes stop below 2^62, so the last step, to less than 3 * 2^62 + 7, cannot wrap.
    cases.push_back({"a size of the series", size, nullptr});
  }
  for (const SizeCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + hex(c.size));
    const std::string printed = put(putMebibytes, c.size);
    EXPECT_EQ(printed, printfMebibytes(c.size));
    if (c.printed != nullptr) {
      EXPECT_EQ(printed, c.printed);
    }
    // putMebibytes takes 64 bits on every target and has been checked by now; only the region line
    // needs a size that fits an address.
    if (!fits(c.size)) continue;
    const auto size = static_cast<uintptr_t>(c.size);
    const std::string line = formattedLine(0, size);
    EXPECT_EQ(line, printfLine(0, size));
    // The figure starts after the line's two spaces and ends at the "M" that opens kRegionMarker.
    EXPECT_EQ(line.substr(2, line.find('M') - 2), printed);
  }
}

// Every power of ten and of two, and the numbers either side of it.
std::vector<uint64_t> boundaries() {
  std::vector<uint64_t> values = {0, UINT64_MAX, UINT64_MAX - 1};
  for (uint64_t power = 1;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    // Tested after the insert and before the multiplication, so 10^19 is still included and the
    // power never wraps.
    if (power > UINT64_MAX / 10) break;
  }
  for (int bit = 0; bit < 64; ++bit) {
    const uint64_t power = uint64_t{1} << bit;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  return values;
}

TEST(ReportDigits, DecimalAndAddressesAsPrintfAtEveryLength) {
  struct Form {
    const char *format;
    char *(*writer)(char *, uint64_t);
  };
  // The powers of two reach both parities of putAddress's digit count. 2^32 has a high half of 1,
  // one digit: its byte is written as "01", and the 0 is then overwritten by the "x" of the
  // prefix.
  const Form forms[] = {{"%llu", putDecimal}, {"0x%08llX", putAddress}};
  for (const Form &form : forms) {
    for (const uint64_t value : boundaries()) {
      SCOPED_TRACE(std::string(form.format) + " of " + std::to_string(value));
      char expected[32];
      std::snprintf(expected, sizeof expected, form.format,
                    static_cast<unsigned long long>(value));
      EXPECT_EQ(put(form.writer, value), expected);
    }
  }
  for (const uint64_t value : boundaries()) {
    SCOPED_TRACE(value);
    // Zero counts as one digit, as it is printed.
    EXPECT_EQ(decimalDigits(value), std::to_string(value).size());
  }
}

TEST(ReportDigits, LeadingZerosToTheCountAsked) {
  struct Case {
    uint64_t value;
    size_t count;
    const char *text;
  };
  // The counts reach each step of putDigitsBefore: 17 is two groups of eight and a single digit, 3
  // a pair and a single digit. A count shorter than the value keeps its last digits, so 999 in 2
  // gives "99".
  const std::vector<Case> cases = {
      {0, 3, "000"},       {7, 3, "007"},
      {42, 1, "2"},        {123456789, 9, "123456789"},
      {5, 9, "000000005"}, {12345678, 16, "0000000012345678"},
      {999, 2, "99"},      {100000000, 17, "00000000100000000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.count));
    char text[32];
    // The writer works backwards from the end it is given and fills exactly count bytes, without a
    // NUL.
    putDigitsBefore(text + c.count, c.value, c.count);
    EXPECT_EQ(std::string(text, c.count), c.text);
  }
}

struct AddressCase {
  uint64_t start;
  uint64_t size;
  const char *addresses;  // as printed after the size's words
};

TEST(RegionLineFormat, PrintsAddressesInAtLeastEightUpperCaseDigits) {
  const std::vector<AddressCase> cases = {
      {0, 0, "0x00000000 to 0x00000000"},
      {0x1000, 0xabbf000, "0x00001000 to 0x0ABC0000"},
      {0xfffffff, 1, "0x0FFFFFFF to 0x10000000"},
      {0x01234567, 0x89abcdef - 0x01234567, "0x01234567 to 0x89ABCDEF"},
      {0x1000, 0xfffff000 - 0x1000, "0x00001000 to 0xFFFFF000"},
      {0, 0xffffffff, "0x00000000 to 0xFFFFFFFF"},
      {0xfffffffe, 1, "0xFFFFFFFE to 0xFFFFFFFF"},
      {0xffffffff, 1, "0xFFFFFFFF to 0x100000000"},
      {0xfedcba98, 0x0123456789abcdef - 0xfedcba98,
       "0xFEDCBA98 to 0x123456789ABCDEF"},
      {0x7ffff7ff0000, 0x7ffffffff000 - 0x7ffff7ff0000,
       "0x7FFFF7FF0000 to 0x7FFFFFFFF000"},
      {0x1000, UINT64_MAX - 0x1000, "0x00001000 to 0xFFFFFFFFFFFFFFFF"},
      {0x8000000000000000, 0x7fffffffffffffff,
       "0x8000000000000000 to 0xFFFFFFFFFFFFFFFF"},
  };
  for (const AddressCase &c : cases) {
    // The sum is taken in 64 bits, so on a 32-bit target a region ending at 0x100000000 is skipped
    // and not wrapped to 0.
    if (!fits(c.start) || !fits(c.start + c.size)) continue;
    SCOPED_TRACE(hex(c.start) + " for " + hex(c.size));
    const auto start = static_cast<uintptr_t>(c.start);
    const auto size = static_cast<uintptr_t>(c.size);
    const std::string line = formattedLine(start, size);
    EXPECT_EQ(line, printfLine(start, size));
    const std::string marker = kRegionMarker;
    // Compares through to the end of the line, so that anything after the second address but one
    // newline fails.
    EXPECT_EQ(line.substr(line.find(marker) + marker.size()),
              std::string(c.addresses) + "\n");
  }
  // Every length of address, from its lowest value to its highest.
  for (int digits = 1; digits <= 16; ++digits) {
    // Three digits, for example, run from 0x100 to 0xfff. Lengths under eight also check the
    // padding with zeros.
    const uint64_t lowest = uint64_t{1} << (4 * (digits - 1));
    const uint64_t highest = digits == 16 ? UINT64_MAX : (lowest << 4) - 1;
    if (!fits(highest)) continue;
    SCOPED_TRACE(hex(lowest) + " to " + hex(highest));
    const auto start = static_cast<uintptr_t>(lowest);
    const auto size = static_cast<uintptr_t>(highest - lowest);
    EXPECT_EQ(formattedLine(start, size), printfLine(start, size));
  }
}

// Sizes and starts of every length in bits, with halves and the bytes
// either side of them, against printf.
TEST(RegionLineFormat, PrintsRandomLinesAsPrintfDoes) {
  constexpr int kAddressBits = CHAR_BIT * sizeof(uintptr_t);
  // A fixed seed, so that a failing round comes up again in the next run.
  std::mt19937_64 random(0x7a9c3e11);
  // Keeps the top bits of a draw, giving a value of at most that many bits. Zero is apart because
  // shifting a 64-bit value by 64 is undefined.
  const auto bitsLong = [&random](int bits) {
    return bits == 0 ? uintptr_t{0}
                     : static_cast<uintptr_t>(random() >> (64 - bits));
  };
  for (int round = 0; round < 300000; ++round) {
    uintptr_t size = bitsLong(static_cast<int>(random() % (kAddressBits + 1)));
    if (round % 2 == 1) {
      // An odd multiple of 64 KiB, and a byte either side of it.
      size = (size | kSixtyFourKiB) & ~uintptr_t{kSixtyFourKiB - 1};
      // Adds -1, 0 or 1; the -1 is made by unsigned wrap. The size is at least 64 KiB and has its
      // low 16 bits clear here, so neither step can carry it past either end of uintptr_t.
      size += static_cast<uintptr_t>(round % 3) - 1;
    }
    uintptr_t start = bitsLong(static_cast<int>(random() % (kAddressBits + 1)));
    // Keeps start + size, the second address printed, from wrapping.
    if (start > UINTPTR_MAX - size) start = UINTPTR_MAX - size;
    // ASSERT ends the test at the first mismatch, where EXPECT could report up to 300,000 of them.
    ASSERT_EQ(formattedLine(start, size), printfLine(start, size))
        << hex(start) << " for " << hex(size);
    // And a size of any length on every target, as the reader writes it.
    if (round % 4 == 0) {
      // Shifts of 0 to 63 give sizes of up to 64 bits, past what a 32-bit uintptr_t holds.
      const uint64_t wide = random() >> (random() % 64);
      ASSERT_EQ(put(putMebibytes, wide), printfMebibytes(wide)) << hex(wide);
    }
  }
}

}  // namespace
