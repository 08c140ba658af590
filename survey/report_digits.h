// report_digits.h: the report's figures written straight into a buffer, on
// integers alone, for the module that prints them and the reader that
// writes them again: no printf, no allocation, no floating point.
#ifndef TARQUELLON_SURVEY_REPORT_DIGITS_H_
#define TARQUELLON_SURVEY_REPORT_DIGITS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace report_digits_detail {

// "00" to "99", so that a decimal is written two digits at a time.
struct DecimalPairs {
  char text[200];
  constexpr DecimalPairs() : text() {
    for (int pair = 0; pair < 100; ++pair) {
      text[2 * pair] = static_cast<char>('0' + pair / 10);
      text[2 * pair + 1] = static_cast<char>('0' + pair % 10);
    }
  }
};
inline constexpr DecimalPairs kDecimalPairs;

// "00" to "FF", so that an address is written a byte, two digits, at a
// time.
struct HexPairs {
  char text[512];
  constexpr HexPairs() : text() {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int pair = 0; pair < 256; ++pair) {
      text[2 * pair] = kHex[pair >> 4];
      text[2 * pair + 1] = kHex[pair & 15];
    }
  }
};
inline constexpr HexPairs kHexPairs;

inline void putDecimalPair(char *at, uint32_t pair) {
  std::memcpy(at, kDecimalPairs.text + 2 * pair, 2);
}

inline void putHexByte(char *at, uint32_t byte) {
  std::memcpy(at, kHexPairs.text + 2 * byte, 2);
}

}  // namespace report_digits_detail

// How many decimal digits value takes: 1 to 20, from its bits' count
// (log10(2) is about 1233 / 4096) and one comparison with a power of ten.
inline size_t decimalDigits(uint64_t value) {
  static constexpr uint64_t kPowers[20] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000,
                                           10000000000000000000u};
  const auto bits = static_cast<size_t>(64 - __builtin_clzll(value | 1));
  const size_t guess = bits * 1233 >> 12;
  return guess + 1 - ((value | 1) < kPowers[guess]);
}

// Writes value's last `count` digits ending just before end (decimalDigits
// of them, or more for leading zeros): eight at a time in 32 bits, each two
// from the table, so that a value of fewer than eight digits, as most are,
// takes no 64-bit division even on a 32-bit target.
inline void putDigitsBefore(char *end, uint64_t value, size_t count) {
  char *at = end;
  for (; count >= 8; count -= 8) {
    auto eight = static_cast<uint32_t>(value % 100000000);
    value /= 100000000;
    for (int pair = 0; pair < 4; ++pair) {
      at -= 2;
      report_digits_detail::putDecimalPair(at, eight % 100);
      eight /= 100;
    }
  }
  auto rest = static_cast<uint32_t>(value);
  for (; count >= 2; count -= 2) {
    at -= 2;
    report_digits_detail::putDecimalPair(at, rest % 100);
    rest /= 100;
  }
  if (count == 1) *--at = static_cast<char>('0' + rest % 10);
}

// Writes value in decimal ("%llu") at `at`, at most 20 bytes; answers the
// end. Eight digits at a time while the value needs 64 bits, then two at a
// time while more than two are left: the fewest steps for the small
// values most figures are.
inline char *putDecimal(char *at, uint64_t value) {
  const size_t count = decimalDigits(value);
  char *digit = at + count;
  while (value > UINT32_MAX) {
    putDigitsBefore(digit, value % 100000000, 8);
    digit -= 8;
    value /= 100000000;
  }
  auto rest = static_cast<uint32_t>(value);
  while (rest >= 100) {
    digit -= 2;
    report_digits_detail::putDecimalPair(digit, rest % 100);
    rest /= 100;
  }
  if (rest >= 10) {
    report_digits_detail::putDecimalPair(digit - 2, rest);
  } else {
    digit[-1] = static_cast<char>('0' + rest);
  }
  return at + count;
}

// Writes an address as the report prints it ("0x%08llX"): 0x and at least
// 8 upper-case hexadecimal digits, at most 18 bytes; answers the end.
inline char *putAddress(char *at, uint64_t address) {
  using report_digits_detail::putHexByte;
  const auto high = static_cast<uint32_t>(address >> 32);
  char *const prefix = at;
  at += 2;
  if (high != 0) {
    // The high half's own digits, without leading zeros, written from its
    // last byte down; where their count is odd, the first byte's leading 0
    // lands on the "x", written after it.
    const int bytes = 1 + (high > 0xff) + (high > 0xffff) + (high > 0xffffff);
    const int count = 2 * bytes - ((high >> (8 * (bytes - 1))) < 0x10);
    char *digit = at + count;
    for (uint32_t rest = high; rest != 0; rest >>= 8) {
      digit -= 2;
      putHexByte(digit, rest & 0xff);
    }
    at += count;
  }
  prefix[0] = '0';
  prefix[1] = 'x';
  const auto low = static_cast<uint32_t>(address);
  putHexByte(at, low >> 24);
  putHexByte(at + 2, (low >> 16) & 0xff);
  putHexByte(at + 4, (low >> 8) & 0xff);
  putHexByte(at + 6, low & 0xff);
  return at + 8;
}

// Writes fixed text, its size known where it is written; answers the end.
template <size_t N>
char *putText(char *at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + (N - 1);
}

// Half a thousandth of a MiB, in MebibyteParts::rest's unit.
constexpr uint32_t kHalfThousandth = 0x80000;

// A byte count in MiB cut to thousandths: whole MiB, thousandths (0 to 999)
// and what lies beyond them, in 2^-20ths of a thousandth (below 2^20).
struct MebibyteParts {
  uint64_t whole;
  uint32_t thousandths;
  uint32_t rest;
};

// bytes as they are, cut: 1000 times the bytes past a whole MiB fits in 30
// bits.
inline MebibyteParts exactMebibyteParts(uint64_t bytes) {
  const uint32_t scaled = static_cast<uint32_t>(bytes & 0xfffff) * 1000;
  return {bytes >> 20, scaled >> 20, scaled & 0xfffff};
}

// The size as "%.3f" prints size times 2^-20 as a double (kBytesToMebibytes,
// report_words.h): past 2^53 the double holds the size rounded to 53
// significant bits, a half to the even; then the figure rounded from its
// exact binary value, a half to the even thousandth. Thousandths are 0 to
// 999, rest is 0.
inline MebibyteParts roundedMebibytes(uint64_t size) {
  uint64_t whole = size >> 20;
  auto bytes = static_cast<uint32_t>(size & 0xfffff);
  if (size > uint64_t{1} << 53) {
    // The unit of the double's last bit: 2 to 2^11 bytes, all within the
    // bytes past a whole MiB.
    const auto shift = static_cast<unsigned>(64 - __builtin_clzll(size)) - 53;
    const uint32_t unit = uint32_t{1} << shift;
    const uint32_t below = bytes & (unit - 1);
    bytes -= below;
    // Up to a whole MiB at most, which the thousandths carry below.
    if (below > unit / 2 || (below == unit / 2 && (bytes & unit) != 0)) {
      bytes += unit;
    }
  }
  const uint32_t scaled = bytes * 1000;  // at most 1000 * 2^20
  uint32_t thousandths = scaled >> 20;
  // Up above a half, and at a half where the thousandth below it is odd;
  // without a branch, which the sizes of a report's lines would take at
  // random.
  thousandths += (scaled & 0xfffff) + (thousandths & 1) > kHalfThousandth;
  if (thousandths == 1000) {
    thousandths = 0;
    ++whole;
  }
  return {whole, thousandths, 0};
}

// Writes a byte count in MiB as the report prints it: roundedMebibytes,
// digits, a point and three decimals, at most 18 bytes; answers the end.
inline char *putMebibytes(char *at, uint64_t size) {
  const MebibyteParts rounded = roundedMebibytes(size);
  at = putDecimal(at, rounded.whole);
  *at = '.';
  at[1] = static_cast<char>('0' + rounded.thousandths / 100);
  report_digits_detail::putDecimalPair(at + 2, rounded.thousandths % 100);
  return at + 4;
}

#endif  // TARQUELLON_SURVEY_REPORT_DIGITS_H_
