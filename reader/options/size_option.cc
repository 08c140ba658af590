// size_option.cc: SIZE in bytes, KiB, MiB, GiB or TiB.
#include "reader/options/size_option.h"

#include <cstddef>

const char kSizeUnits[] =
    "B, K, KiB, M, MiB, G, GiB, T or TiB (powers of 1024)";

namespace {

struct Unit {
  const char *name;
  uint64_t bytes;
};

constexpr Unit kUnits[] = {
    {"B", 1},
    {"K", uint64_t{1} << 10},
    {"KiB", uint64_t{1} << 10},
    {"M", uint64_t{1} << 20},
    {"MiB", uint64_t{1} << 20},
    {"G", uint64_t{1} << 30},
    {"GiB", uint64_t{1} << 30},
    {"T", uint64_t{1} << 40},
    {"TiB", uint64_t{1} << 40},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// billionths / 10^9 of a unit, in bytes rounded up. 10^9 is 2^9 * 5^9:
// a unit of 512 bytes or more is divided by 2^9 first, so that the
// product (below 2^30 times 2^31) stays within 64 bits. *belowAByte: the
// part is more than none and less than one byte.
uint64_t partOfUnit(uint64_t billionths, uint64_t unit, bool *belowAByte) {
  uint64_t top = billionths * unit;
  uint64_t bottom = 1000000000;
  if (unit >= 512) {
    top = billionths * (unit >> 9);
    bottom = 1953125;
  }
  *belowAByte = top != 0 && top < bottom;
  return top / bottom + (top % bottom != 0);
}

bool refuse(const std::string &text, const std::string &why,
            std::string *problem) {
  if (problem != nullptr) *problem = "'" + text + "': " + why;
  return false;
}

}  // namespace

bool parseSize(const std::string &text, uint64_t *bytes, std::string *problem) {
  const std::string kTooLarge = "more than 18446744073709551615 bytes";
  size_t at = 0;
  uint64_t whole = 0;
  while (at < text.size() && isDigit(text[at])) {
    const auto digit = static_cast<uint64_t>(text[at] - '0');
    if (whole > (UINT64_MAX - digit) / 10) {
      return refuse(text, kTooLarge, problem);
    }
    whole = whole * 10 + digit;
    ++at;
  }
  if (at == 0) {
    return refuse(text, "a size is a number and a unit, such as 512M or 1.5G",
                  problem);
  }
  // The decimals, as a fraction of 10^9.
  uint64_t billionths = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    uint64_t scale = 100000000;
    const size_t first = at;
    while (at < text.size() && isDigit(text[at])) {
      if (scale == 0) return refuse(text, "at most nine decimals", problem);
      billionths += static_cast<uint64_t>(text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first) {
      return refuse(text, "a digit must follow the point", problem);
    }
  }
  const std::string unitName = text.substr(at);
  // A number alone is refused: 200 meant as bytes and 200 meant as MiB
  // would both be taken without a word.
  if (unitName.empty()) {
    return refuse(text, "give a unit (" + text + "M); " + text + "B for bytes",
                  problem);
  }
  for (const Unit &unit : kUnits) {
    if (unitName != unit.name) continue;
    if (whole > UINT64_MAX / unit.bytes) {
      return refuse(text, kTooLarge, problem);
    }
    const uint64_t fromWhole = whole * unit.bytes;
    bool belowAByte = false;
    const uint64_t fromPart = partOfUnit(billionths, unit.bytes, &belowAByte);
    if (fromWhole > UINT64_MAX - fromPart) {
      return refuse(text, kTooLarge, problem);
    }
    // A part of a byte alone would round up to a byte it does not hold.
    if (fromWhole == 0 && belowAByte) {
      return refuse(text, "less than a byte", problem);
    }
    *bytes = fromWhole + fromPart;
    return true;
  }
  return refuse(text, std::string("the unit must be ") + kSizeUnits, problem);
}
