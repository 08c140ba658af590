// digits.h: numbers written straight into a buffer, two decimal digits at a
// time from a table, with no string of their own: what every row is made of.
#ifndef TARQUELLON_READER_TEXT_DIGITS_H_
#define TARQUELLON_READER_TEXT_DIGITS_H_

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

// Writes value's digits ending just before end, exactly `count` of them
// (decimalDigits, or more for leading zeros): eight at a time in 32 bits,
// each two from the table.
inline void putDigitsBefore(char *end, uint64_t value, size_t count) {
  char *at = end;
  for (; count >= 8; count -= 8) {
    auto eight = static_cast<uint32_t>(value % 100000000);
    value /= 100000000;
    for (int pair = 0; pair < 4; ++pair) {
      at -= 2;
      std::memcpy(at, digits_detail::kPairs.text + 2 * (eight % 100), 2);
      eight /= 100;
    }
  }
  auto rest = static_cast<uint32_t>(value);
  for (; count >= 2; count -= 2) {
    at -= 2;
    std::memcpy(at, digits_detail::kPairs.text + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (count == 1) *--at = static_cast<char>('0' + rest % 10);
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

// Writes fixed text, its size known where it is written.
template <size_t N>
char *putText(char *at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + (N - 1);
}

// Grows *out by what put(at) writes, at most `most` bytes, and answers
// nothing: put writes at `at` and answers the end of what it wrote.
template <typename Text, typename Put>
void appendPut(Text *out, size_t most, Put put) {
  const size_t size = out->size();
  out->resize(size + most);
  char *const begin = &(*out)[0];
  char *const end = put(begin + size);
  out->resize(static_cast<size_t>(end - begin));
}

// Writes a byte count in MiB to three decimals, as the report prints it
// ("%.3f" of the count times 2^-20, a half to the even thousandth).
char *putMebibytes(char *at, uint64_t bytes);

#endif  // TARQUELLON_READER_TEXT_DIGITS_H_
