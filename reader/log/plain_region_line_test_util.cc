// plain_region_line_test_util.cc: the region line read digit by digit, the
// plain way, as a reference the fast reading is checked against.
#include "reader/log/plain_region_line_test_util.h"

#include <cstring>

namespace {

constexpr size_t kMarkerSize = sizeof kRegionMarker - 1;
constexpr size_t kToSize = sizeof kRegionTo - 1;

// The value of each upper-case hexadecimal digit, -1 for any other byte.
struct HexDigits {
  signed char value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                 : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                        : -1;
    }
  }
};
constexpr HexDigits kHexDigits;

int hexDigit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads backward from text[stop - 1] the digits of "0x%08lX", preceded by
// "0x"; *at gets the place of the "0x". False where they are not of that
// form: 8 to 16 digits, no more than 8 where a zero leads.
bool parseAddressBefore(const char *text, size_t stop, uint64_t *value,
                        size_t *at) {
  uint64_t number = 0;
  size_t digits = 0;
  for (; digits <= 16 && digits < stop; ++digits) {
    const int digit = hexDigit(text[stop - 1 - digits]);
    if (digit < 0) break;
    number |= static_cast<uint64_t>(digit) << (4 * (digits % 16));
  }
  if (digits < 8 || digits > 16 || stop < digits + 2) return false;
  const size_t first = stop - digits;
  if ((digits > 8 && text[first] == '0') || text[first - 1] != 'x' ||
      text[first - 2] != '0') {
    return false;
  }
  *value = number;
  *at = first - 2;
  return true;
}

}  // namespace

bool parseRegionLinePlainly(const char *line, size_t size, RegionLine *parsed) {
  // From the end, where the line's form is fixed.
  size_t endAt = 0;
  size_t startAt = 0;
  if (!parseAddressBefore(line, size, &parsed->region.end, &endAt) ||
      endAt < kToSize ||
      std::memcmp(line + endAt - kToSize, kRegionTo, kToSize) != 0 ||
      !parseAddressBefore(line, endAt - kToSize, &parsed->region.start,
                          &startAt) ||
      startAt < kMarkerSize) {
    return false;
  }
  const size_t markerAt = startAt - kMarkerSize;
  if (std::memcmp(line + markerAt, kRegionMarker, kMarkerSize) != 0) {
    return false;
  }
  // "%.3f": digits, a point, three digits, and two spaces before them.
  if (markerAt < 5 || line[markerAt - 4] != '.') return false;
  uint64_t thousandths = 0;
  for (size_t i = markerAt - 3; i < markerAt; ++i) {
    if (!isDigit(line[i])) return false;
    thousandths = thousandths * 10 + static_cast<uint64_t>(line[i] - '0');
  }
  size_t wholeAt = markerAt - 4;
  while (wholeAt > 0 && isDigit(line[wholeAt - 1])) --wholeAt;
  const size_t wholeDigits = markerAt - 4 - wholeAt;
  if (wholeDigits == 0 || wholeDigits > 15 ||
      (wholeDigits > 1 && line[wholeAt] == '0')) {
    return false;
  }
  if (wholeAt < 2 || line[wholeAt - 1] != ' ' || line[wholeAt - 2] != ' ') {
    return false;
  }
  uint64_t whole = 0;
  for (size_t i = wholeAt; i < markerAt - 4; ++i) {
    whole = whole * 10 + static_cast<uint64_t>(line[i] - '0');
  }
  parsed->milliMebibytes = whole * 1000 + thousandths;
  parsed->prefixSize = wholeAt - 2;
  return true;
}
