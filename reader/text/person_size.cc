// person_size.cc: a size in MiB, GiB or TiB, by whole-number arithmetic.
#include "reader/text/person_size.h"

#include <cmath>
#include <cstring>

#include "reader/text/figure_text.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kTiB = uint64_t{1} << 40;

// bytes in units of `unit`, with `decimals` decimals, rounded half up;
// the remainder times 100 stays far below 2^64.
uint64_t scaled(uint64_t bytes, uint64_t unit, unsigned decimals) {
  uint64_t power = 1;
  for (unsigned i = 0; i < decimals; ++i) power *= 10;
  return bytes / unit * power + (bytes % unit * power + unit / 2) / unit;
}

}  // namespace

char *putSizeForPerson(char *at, uint64_t bytes) {
  const uint64_t unit = bytes < 10000 * kMiB ? kMiB
                        : bytes < kTiB       ? kGiB
                                             : kTiB;
  // Four digits at least, and at most two decimals: the most decimals
  // whose figure, as rounded, stays under 100, or under 1000.
  unsigned decimals = 2;
  uint64_t shown = scaled(bytes, unit, 2);
  if (shown >= 10000) {
    decimals = 1;
    shown = scaled(bytes, unit, 1);
    if (shown >= 10000) {
      decimals = 0;
      shown = scaled(bytes, unit, 0);
    }
  }
  uint64_t power = 1;
  for (unsigned i = 0; i < decimals; ++i) power *= 10;
  at = putDecimal(at, shown / power);
  if (decimals > 0) {
    *at++ = '.';
    if (decimals == 2) *at++ = static_cast<char>('0' + shown / 10 % 10);
    *at++ = static_cast<char>('0' + shown % 10);
  }
  const char *name = unit == kMiB ? " MiB" : unit == kGiB ? " GiB" : " TiB";
  std::memcpy(at, name, 4);
  return at + 4;
}

void appendSizeForPerson(std::string *out, uint64_t bytes) {
  char text[kMostDigits];
  out->append(text, static_cast<size_t>(putSizeForPerson(text, bytes) - text));
}

std::string sizeText(uint64_t bytes) {
  std::string text;
  appendSizeForPerson(&text, bytes);
  return text;
}

std::string signedSizeText(double bytes) {
  const double size = std::fabs(bytes);
  // 2^64 bytes and more are written as the most a count holds.
  const uint64_t whole = size >= 18446744073709549568.0
                             ? UINT64_MAX
                             : static_cast<uint64_t>(size + 0.5);
  std::string text = sizeText(whole);
  // No sign where the figure shown is 0.
  if (bytes < 0 && text.find_first_of("123456789") < text.find(' ')) {
    text.insert(0, 1, '-');
  }
  return text;
}
