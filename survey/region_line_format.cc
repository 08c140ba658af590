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
  // In 2^-20 thousandths of a MiB, which fit in 32 bits; kHalf of them is
  // half a thousandth. Rounded up above a half, and at a half where the
  // thousandth below it is odd (a half goes to the even one); without a
  // branch, which the rests of a report's lines would take at random.
  const uint32_t scaled = rest * 1000;
  rounded.thousandths = scaled >> 20;
  const uint32_t beyond = scaled & kMebibyteMask;
  constexpr uint32_t kHalf = 0x80000;
  rounded.thousandths += beyond + (rounded.thousandths & 1) > kHalf;
  if (rounded.thousandths == 1000) {
    rounded.thousandths = 0;
    ++rounded.whole;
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

// "00" to "FF", so that an address is written a byte, two digits, at a
// time.
struct HexPairs {
  char text[512];
};
constexpr HexPairs hexPairs() {
  constexpr char kHex[] = "0123456789ABCDEF";
  HexPairs pairs{};
  for (int pair = 0; pair < 256; ++pair) {
    pairs.text[2 * pair] = kHex[pair >> 4];
    pairs.text[2 * pair + 1] = kHex[pair & 15];
  }
  return pairs;
}
constexpr HexPairs kHexPairs = hexPairs();

void putHexByte(char *out, uint32_t byte) {
  std::memcpy(out, kHexPairs.text + 2 * byte, 2);
}

// "0x" and at least eight digits: the high half of a 64-bit address adds
// its own without leading zeros.
char *putAddress(char *out, uintptr_t address) {
  const auto high = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
  char *const prefix = out;
  out += 2;
  if (high != 0) {
    const int bytes = 1 + (high > 0xff) + (high > 0xffff) + (high > 0xffffff);
    const int count = 2 * bytes - ((high >> (8 * (bytes - 1))) < 0x10);
    // Written from its last byte down; where the count is odd, the first
    // byte's leading 0 lands on the "x", written after it.
    char *at = out + count;
    for (uint32_t rest = high; rest != 0; rest >>= 8) {
      at -= 2;
      putHexByte(at, rest & 0xff);
    }
    out += count;
  }
  prefix[0] = '0';
  prefix[1] = 'x';
  const auto low = static_cast<uint32_t>(address);
  putHexByte(out, low >> 24);
  putHexByte(out + 2, (low >> 16) & 0xff);
  putHexByte(out + 4, (low >> 8) & 0xff);
  putHexByte(out + 6, low & 0xff);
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
