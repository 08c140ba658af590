// region_line_format.cc: the region line's size, words and addresses, each
// written where it goes.
#include "survey/region_line_format.h"

#include <cstring>

#include "survey/report_words.h"

namespace {

constexpr uint32_t kMebibyteMask = 0xfffff;

// The size as "%.3f" prints it: whole mebibytes and thousandths.
struct Mebibytes {
  uintptr_t whole;
  uint32_t thousandths;
};

// Whole mebibytes and the bytes beyond them, of the double that printf is
// given. Up to 2^53 the double is the size itself; past it the conversion
// rounds the size, to a whole number of bytes still, of which both parts
// are exact.
void splitMebibytes(uintptr_t size, uintptr_t *whole, uint32_t *rest) {
  if (static_cast<uint64_t>(size) <= uint64_t{1} << 53) {
    *whole = size >> 20;
    *rest = static_cast<uint32_t>(size & kMebibyteMask);
    return;
  }
  const double mebibytes = static_cast<double>(size) * kBytesToMebibytes;
  *whole = static_cast<uintptr_t>(mebibytes);
  *rest = static_cast<uint32_t>((mebibytes - static_cast<double>(*whole)) *
                                1048576.0);
}

Mebibytes roundedMebibytes(uintptr_t size) {
  Mebibytes rounded{0, 0};
  uint32_t rest = 0;
  splitMebibytes(size, &rounded.whole, &rest);
  // In 2^-20 thousandths of a MiB, which fit in 32 bits: 2^19 of them is
  // half a thousandth, which goes to the even one.
  const uint32_t scaled = rest * 1000;
  rounded.thousandths = scaled >> 20;
  const uint32_t beyond = scaled & kMebibyteMask;
  constexpr uint32_t kHalf = 0x80000;
  if (beyond > kHalf || (beyond == kHalf && rounded.thousandths % 2 == 1)) {
    if (++rounded.thousandths == 1000) {
      rounded.thousandths = 0;
      ++rounded.whole;
    }
  }
  return rounded;
}

// "00" to "99", so that a decimal is written two digits at a time.
struct DigitPairs {
  char text[200];
};
constexpr DigitPairs digitPairs() {
  DigitPairs pairs{};
  for (int pair = 0; pair < 100; ++pair) {
    pairs.text[2 * pair] = static_cast<char>('0' + pair / 10);
    pairs.text[2 * pair + 1] = static_cast<char>('0' + pair % 10);
  }
  return pairs;
}
constexpr DigitPairs kDigitPairs = digitPairs();

// The count is found by comparisons rather than by a chain of divisions;
// value is below 10^19.
char *putDecimal(char *out, uintptr_t value) {
  int digits = 1;
  for (uint64_t power = 10; digits < 19 && value >= power; power *= 10) {
    ++digits;
  }
  char *at = out + digits;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs.text + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(at - 2, kDigitPairs.text + 2 * value, 2);
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return out + digits;
}

char *putSize(char *out, uintptr_t size) {
  const Mebibytes rounded = roundedMebibytes(size);
  out = putDecimal(out, rounded.whole);
  *out++ = '.';
  out[0] = static_cast<char>('0' + rounded.thousandths / 100);
  std::memcpy(out + 1, kDigitPairs.text + 2 * (rounded.thousandths % 100), 2);
  return out + 3;
}

// The eight upper-case hexadecimal digits of value, the first in the top
// byte: each nibble spread into a byte of its own, then all eight turned
// into characters at once.
uint64_t hexDigits(uint32_t value) {
  uint64_t spread = value;
  spread = ((spread & 0xffff0000) << 16) | (spread & 0x0000ffff);
  spread = ((spread & 0x0000ff000000ff00) << 8) | (spread & 0x000000ff000000ff);
  spread = ((spread & 0x00f000f000f000f0) << 4) | (spread & 0x000f000f000f000f);
  // 1 in each byte whose nibble is 10 or more, where 'A' follows '9' + 7.
  const uint64_t letters =
      ((spread + 0x0606060606060606) >> 4) & 0x0101010101010101;
  return spread + 0x3030303030303030 + letters * 7;
}

// The eight bytes of digits where they go, the top byte first (which the
// compilers make one store).
void putInOrder(char *out, uint64_t digits) {
  out[0] = static_cast<char>(digits >> 56);
  out[1] = static_cast<char>(digits >> 48);
  out[2] = static_cast<char>(digits >> 40);
  out[3] = static_cast<char>(digits >> 32);
  out[4] = static_cast<char>(digits >> 24);
  out[5] = static_cast<char>(digits >> 16);
  out[6] = static_cast<char>(digits >> 8);
  out[7] = static_cast<char>(digits);
}

// "0x" and at least eight digits: the high half of a 64-bit address adds
// its own without leading zeros.
char *putAddress(char *out, uintptr_t address) {
  const auto high = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
  *out++ = '0';
  *out++ = 'x';
  if (high != 0) {
    const int count = 1 + (high > 0xf) + (high > 0xff) + (high > 0xfff) +
                      (high > 0xffff) + (high > 0xfffff) + (high > 0xffffff) +
                      (high > 0xfffffff);
    // Its bytes past count are written over by the low half's digits.
    putInOrder(out, hexDigits(high) << (8 * (8 - count)));
    out += count;
  }
  putInOrder(out, hexDigits(static_cast<uint32_t>(address)));
  return out + 8;
}

template <size_t kSize>
char *putWords(char *out, const char (&words)[kSize]) {
  std::memcpy(out, words, kSize - 1);
  return out + kSize - 1;
}

}  // namespace

size_t formatRegionLine(uintptr_t start, uintptr_t size,
                        char (&line)[kRegionLineCapacity]) {
  char *out = line;
  *out++ = ' ';
  *out++ = ' ';
  out = putSize(out, size);
  out = putWords(out, kRegionMarker);
  out = putAddress(out, start);
  out = putWords(out, kRegionTo);
  out = putAddress(out, start + size);
  *out++ = '\n';
  *out = '\0';
  return static_cast<size_t>(out - line);
}
