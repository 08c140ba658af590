// region_line.cc: the region line's exact form and the agreement of its
// figures.
#include "reader/log/region_line.h"

#include <cstring>

#include "reader/text/figure_text.h"
#include "survey/report_digits.h"
#include "survey/report_words.h"

namespace {

constexpr size_t kMarkerSize = sizeof kRegionMarker - 1;
constexpr size_t kToSize = sizeof kRegionTo - 1;

// The value of each upper-case hexadecimal digit, kNotHex for any other
// byte.
constexpr uint8_t kNotHex = 0x80;
struct HexDigits {
  uint8_t value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                 : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                        : kNotHex;
    }
  }
};
constexpr HexDigits kHexDigits;

uint8_t hexDigit(char c) { return kHexDigits.value[static_cast<uint8_t>(c)]; }

bool isDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// Eight bytes at text as one word, the first byte the lowest.
uint64_t eightBytes(const char *text) {
  uint64_t word = 0;
  std::memcpy(&word, text, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Each byte's value as a hexadecimal digit, in its low four bits: '0' to
// '9' are 0x30 to 0x39, 'A' to 'F' 0x41 to 0x46, so a digit's low four
// bits, and nine more for a letter. Any other byte gives some value too.
uint64_t hexNibbles(uint64_t word) {
  return ((word & 0x0F0F0F0F0F0F0F0F) + 9 * ((word >> 6) & kOnes)) &
         0x0F0F0F0F0F0F0F0F;
}

// The eight nibbles joined, the first the highest: neighbours joined,
// twice as wide each time.
uint64_t hexValue(uint64_t x) {
  x = (x << 4 | x >> 8) & 0x00FF00FF00FF00FF;
  x = (x << 8 | x >> 16) & 0x0000FFFF0000FFFF;
  return (x << 16 | x >> 32) & 0xFFFFFFFF;
}

// The high bit of each byte of word that is a decimal digit.
uint64_t decimalDigitBytes(uint64_t word) {
  const uint64_t low = word & ~kHighBits;
  const auto above = [low](uint64_t bound) {
    return (low + kOnes * (0x7F - bound)) & kHighBits;
  };
  return above('0' - 1) & ~above('9') & ~word & kHighBits;
}

// The value of the last count (1 to 7) bytes of word, each a decimal
// digit, the first the highest: the bytes before them taken as zeros, and
// the eight digits joined in pairs, fours and the eight with three
// multiplications.
uint64_t decimalValue(uint64_t word, unsigned count) {
  const uint64_t kept = ~uint64_t{0} << (8 * (8 - count));
  uint64_t x =
      ((word & kept) | (0x3030303030303030 & ~kept)) - 0x3030303030303030;
  x = x * 10 + (x >> 8);
  return ((x & 0x000000FF000000FF) * (100 + (uint64_t{1000000} << 32)) +
          ((x >> 16) & 0x000000FF000000FF) * (1 + (uint64_t{10000} << 32))) >>
         32;
}

// The eight digits at text, all at once: every address has at least
// eight. Each byte is a digit where the digit its value names is the byte
// itself.
bool eightHexDigits(const char *text, uint64_t *value) {
  const uint64_t word = eightBytes(text);
  const uint64_t nibbles = hexNibbles(word);
  // Seven more from 10 on, where 0x76 and the nibble reach the high bit.
  const uint64_t letters = ((nibbles + kOnes * 0x76) >> 7) & kOnes;
  *value = hexValue(nibbles);
  return nibbles + kOnes * '0' + 7 * letters == word;
}

// Reads backward from text[stop - 1] the digits of "0x%08lX", preceded by
// "0x"; *at gets the place of the "0x". False where they are not of that
// form: 8 to 16 digits, no more than 8 where a zero leads.
bool parseAddressBefore(const char *text, size_t stop, uint64_t *value,
                        size_t *at) {
  if (stop < 10 || !eightHexDigits(text + stop - 8, value)) return false;
  size_t first = stop - 8;
  // Up to eight more, and the "0x" before them.
  uint64_t high = 0;
  unsigned shift = 0;
  while (first > 2 && stop - first < 16) {
    const uint8_t digit = hexDigit(text[first - 1]);
    if (digit == kNotHex) break;
    high |= static_cast<uint64_t>(digit) << shift;
    shift += 4;
    --first;
  }
  if (first < 2 || text[first - 1] != 'x' || text[first - 2] != '0' ||
      (stop - first > 8 && text[first] == '0')) {
    return false;
  }
  *value |= high << 32;
  *at = first - 2;
  return true;
}

}  // namespace

bool parseRegionLine(const char *line, size_t size, RegionLine *parsed) {
  // From the end, where the line's form is fixed.
  size_t endAt = 0;
  size_t startAt = 0;
  if (!parseAddressBefore(line, size, &parsed->region.end, &endAt) ||
      endAt < kToSize ||
      std::memcmp(line + endAt - kToSize, kRegionTo, kToSize) != 0 ||
      !parseAddressBefore(line, endAt - kToSize, &parsed->region.start,
                          &startAt) ||
      startAt < kMarkerSize + 7) {
    return false;
  }
  const size_t markerAt = startAt - kMarkerSize;
  if (std::memcmp(line + markerAt, kRegionMarker, kMarkerSize) != 0) {
    return false;
  }
  // "%.3f": digits, a point, three digits, and two spaces before them.
  const char *point = line + markerAt - 4;
  if (*point != '.' || !isDigit(point[1]) || !isDigit(point[2]) ||
      !isDigit(point[3])) {
    return false;
  }
  const auto thousandths = static_cast<uint64_t>(
      (point[1] - '0') * 100 + (point[2] - '0') * 10 + (point[3] - '0'));
  uint64_t whole = 0;
  const char *digit = point;
  // Up to seven digits at once, where eight bytes lie before the point
  // and not all are digits; else one by one.
  bool read = false;
  if (point - line >= 8) {
    const uint64_t word = eightBytes(point - 8);
    const uint64_t other = ~decimalDigitBytes(word) & kHighBits;
    if (other != 0) {
      const unsigned count =
          7 - static_cast<unsigned>(63 - __builtin_clzll(other)) / 8;
      digit = point - count;
      whole = count == 0 ? 0 : decimalValue(word, count);
      read = true;
    }
  }
  uint64_t scale = 1;
  while (!read && digit > line && isDigit(digit[-1]) && point - digit < 16) {
    --digit;
    whole += static_cast<uint64_t>(*digit - '0') * scale;
    scale *= 10;
  }
  const auto wholeDigits = static_cast<size_t>(point - digit);
  if (wholeDigits == 0 || wholeDigits > 15 ||
      (wholeDigits > 1 && *digit == '0')) {
    return false;
  }
  const auto wholeAt = static_cast<size_t>(digit - line);
  if (wholeAt < 2 || line[wholeAt - 1] != ' ' || line[wholeAt - 2] != ' ') {
    return false;
  }
  parsed->milliMebibytes = whole * 1000 + thousandths;
  parsed->prefixSize = wholeAt - 2;
  return true;
}

namespace {

// The thousandths of a MiB that "%.3f" may print for size: low and high
// (equal unless the size lies on a half, which may round either way).
void printedThousandths(uint64_t size, uint64_t *low, uint64_t *high) {
  const MebibyteParts exact = exactMebibyteParts(size);
  const uint64_t cut = 1000 * exact.whole + exact.thousandths;
  *low = *high = exact.rest > kHalfThousandth ? cut + 1 : cut;
  if (exact.rest == kHalfThousandth) *high = cut + 1;
  // A size of more than 2^53 bytes converts to a double with an error of
  // up to 2^11 bytes, 0.002 MiB.
  if (size > (uint64_t{1} << 53)) {
    *low = *low > 2 ? *low - 2 : 0;
    *high += 2;
  }
}

std::string rangeText(const Region &region) {
  return addressText(region.start) + ".." + addressText(region.end);
}

}  // namespace

bool regionLineAgrees(const RegionLine &line) {
  const Region &region = line.region;
  if (region.end <= region.start) return false;
  uint64_t low = 0;
  uint64_t high = 0;
  printedThousandths(region.size(), &low, &high);
  return line.milliMebibytes >= low && line.milliMebibytes <= high &&
         region.size() > kListedRegionThreshold;
}

std::string regionLineProblem(const RegionLine &line) {
  const Region &region = line.region;
  if (region.end <= region.start) {
    return "region " + rangeText(region) + " does not end above its start";
  }
  uint64_t low = 0;
  uint64_t high = 0;
  printedThousandths(region.size(), &low, &high);
  if (line.milliMebibytes < low || line.milliMebibytes > high) {
    std::string figure;
    appendDecimal(&figure, line.milliMebibytes / 1000);
    char decimals[4] = {'.'};
    putDigitsBefore(decimals + 4, line.milliMebibytes % 1000, 3);
    figure.append(decimals, 4);
    return "size " + figure + " MiB does not match " + rangeText(region) +
           " (" + mebibytesText(region.size()) + " MiB)";
  }
  if (region.size() <= kListedRegionThreshold) {
    return "region " + rangeText(region) +
           " is 16 MiB or less, which a report never lists";
  }
  return "";
}
