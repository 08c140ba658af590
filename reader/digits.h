// digits.h: numbers written straight into a buffer, two decimal digits at a
// time from a table, with no string of their own: what every row is made of.
#ifndef TARQUELLON_READER_DIGITS_H_
#define TARQUELLON_READER_DIGITS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// The room a number put below needs, at most: a count's 20 digits, an
// address's "0x" and 16, or a size's digits, point and three decimals
// (past 2^53 bytes printf's, with its NUL).
constexpr size_t kMostDigits = 32;

namespace digits_detail {

struct Pairs {
  char text[200];
  constexpr Pairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr Pairs kPairs;

}  // namespace digits_detail

// How many decimal digits value takes: 1 to 20.
inline size_t decimalDigits(uint64_t value) {
  size_t count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  return value >= 10 ? count + 1 : count;
}

// Writes value's digits ending just before end, exactly `count` of them
// (decimalDigits, or more for leading zeros).
inline void putDigitsBefore(char *end, uint64_t value, size_t count) {
  char *at = end;
  while (count >= 2) {
    at -= 2;
    std::memcpy(at, digits_detail::kPairs.text + 2 * (value % 100), 2);
    value /= 100;
    count -= 2;
  }
  if (count == 1) *--at = static_cast<char>('0' + value % 10);
}

// Writes value in decimal at `at`; answers the end.
inline char *putDecimal(char *at, uint64_t value) {
  const size_t count = decimalDigits(value);
  putDigitsBefore(at + count, value, count);
  return at + count;
}

// Writes an address as the report prints it: 0x and at least 8 upper-case
// hexadecimal digits.
inline char *putAddress(char *at, uint64_t address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t count = 8;
  while (count < 16 && (address >> (4 * count)) != 0) ++count;
  *at++ = '0';
  *at++ = 'x';
  for (size_t i = count; i > 0; --i)
    at[i - 1] = kHex[(address >> (4 * (count - i))) & 15];
  return at + count;
}

// Writes a byte count in MiB to three decimals, as the report prints it
// ("%.3f" of the count times 2^-20, a half to the even thousandth).
char *putMebibytes(char *at, uint64_t bytes);

#endif  // TARQUELLON_READER_DIGITS_H_
