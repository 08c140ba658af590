// region_line_format.cc: the region line's size, words and addresses, each
// written where it goes.
#include "survey/region_line_format.h"

#include <cstring>

#include "survey/report_words.h"

namespace {

constexpr double kMebibytesToBytes = 1048576.0;
constexpr uint32_t kMebibyteMask = 0xfffff;

// The size as "%.3f" prints it: whole mebibytes and thousandths.
struct Mebibytes {
  uintptr_t whole;
  uint32_t thousandths;
};

Mebibytes roundedMebibytes(uintptr_t size) {
  // The double is a whole number of bytes (past 2^53 the conversion has
  // rounded it), so its whole mebibytes and the rest in bytes are both
  // exact; and 1000 times the rest fits in 32 bits.
  const double mebibytes = static_cast<double>(size) * kBytesToMebibytes;
  Mebibytes rounded{static_cast<uintptr_t>(mebibytes), 0};
  const auto rest = static_cast<uint32_t>(
      (mebibytes - static_cast<double>(rounded.whole)) * kMebibytesToBytes);
  // In 2^-20 thousandths of a MiB: 2^19 of them is half a thousandth.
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

char *putDecimal(char *out, uintptr_t value) {
  char digits[20];
  char *at = digits + sizeof digits;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto length = static_cast<size_t>(digits + sizeof digits - at);
  std::memcpy(out, at, length);
  return out + length;
}

char *putSize(char *out, uintptr_t size) {
  const Mebibytes rounded = roundedMebibytes(size);
  out = putDecimal(out, rounded.whole);
  *out++ = '.';
  out[0] = static_cast<char>('0' + rounded.thousandths / 100);
  out[1] = static_cast<char>('0' + rounded.thousandths / 10 % 10);
  out[2] = static_cast<char>('0' + rounded.thousandths % 10);
  return out + 3;
}

// "0x" and at least eight upper-case hexadecimal digits.
char *putAddress(char *out, uintptr_t address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char digits[2 * sizeof(uintptr_t)];
  char *at = digits + sizeof digits;
  do {
    *--at = kHex[address & 15];
    address >>= 4;
  } while (address != 0);
  while (at > digits + sizeof digits - 8) *--at = '0';
  *out++ = '0';
  *out++ = 'x';
  const auto length = static_cast<size_t>(digits + sizeof digits - at);
  std::memcpy(out, at, length);
  return out + length;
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
