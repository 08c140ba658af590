// size_option.cc: SIZE in bytes, KiB, MiB or GiB.
#include "reader/size_option.h"

#include <cstddef>

namespace {

// Parses a decimal size with one index moving through the text: whole digits, optional decimals,
// then the rest, which must equal a unit name in the table exactly, case included. The empty name
// stands for plain bytes. The caller's value is written only on success.
struct Unit {
  const char *name;
  uint64_t bytes;
};

constexpr Unit kUnits[] = {
    {"", 1},
    {"K", uint64_t{1} << 10},
    {"KiB", uint64_t{1} << 10},
    {"M", uint64_t{1} << 20},
    {"MiB", uint64_t{1} << 20},
    {"G", uint64_t{1} << 30},
    {"GiB", uint64_t{1} << 30},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parseSize(const std::string &text, uint64_t *bytes) {
  size_t at = 0;
  uint64_t whole = 0;
  while (at < text.size() && isDigit(text[at])) {
    const auto digit = static_cast<uint64_t>(text[at] - '0');
    // Tested before multiplying, since unsigned overflow wraps silently: after 1844674407370955161
    // a digit 5 passes and a 6 is refused.
    if (whole > (UINT64_MAX - digit) / 10) return false;
    whole = whole * 10 + digit;
    ++at;
  }
  if (at == 0) return false;
  // The decimals, as a fraction of 10^9: below 2^30, so that it times a
  // unit of up to 2^30 stays below 2^60.
  uint64_t billionths = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    uint64_t scale = 100000000;
    const size_t first = at;
    while (at < text.size() && isDigit(text[at])) {
      if (scale == 0) return false;  // more than nine decimals
      billionths += static_cast<uint64_t>(text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first) return false;
  }
  const std::string unitName = text.substr(at);
  for (const Unit &unit : kUnits) {
    if (unitName != unit.name) continue;
    if (whole > UINT64_MAX / unit.bytes) return false;
    const uint64_t fromWhole = whole * unit.bytes;
    const uint64_t part = billionths * unit.bytes;
    // Any remainder adds one byte. For "1.001K", 1000000 * 1024 / 10^9 gives 1 with a remainder,
    // so 2 is added to 1024.
    const uint64_t fromPart = part / 1000000000 + (part % 1000000000 != 0);
    if (fromWhole > UINT64_MAX - fromPart) return false;
    *bytes = fromWhole + fromPart;
    return true;
  }
  return false;
}
