// region_line.cc: the region line's exact form and the agreement of its
// figures.
#include "reader/region_line.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint64_t kListedRegionThreshold = 0x1000000;
constexpr size_t kMarkerSize = sizeof kRegionMarker - 1;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "0x" and the digits of "%08lX" from text[at, size), as far as
// stop (the first byte past them); false where they are not of that form.
bool parseAddress(const char *text, size_t at, size_t stop, uint64_t *value) {
  if (stop < at + 2 || text[at] != '0' || text[at + 1] != 'x') return false;
  const size_t digits = stop - at - 2;
  if (digits < 8 || digits > 16 || (digits > 8 && text[at + 2] == '0')) {
    return false;
  }
  uint64_t number = 0;
  for (size_t i = at + 2; i < stop; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return false;
    number = number << 4 | static_cast<uint64_t>(digit);
  }
  *value = number;
  return true;
}

}  // namespace

bool parseRegionLine(const char *line, size_t size, RegionLine *parsed) {
  // From the end, where the line's form is fixed: " to 0x" and the end.
  static const char kTo[] = " to ";
  size_t endDigits = size;
  while (endDigits > 0 && hexDigit(line[endDigits - 1]) >= 0) --endDigits;
  // endDigits is at the digits after "0x"; the 'x' is not a digit.
  if (endDigits < 2 + 4) return false;
  const size_t endAt = endDigits - 2;
  if (std::memcmp(line + endAt - 4, kTo, 4) != 0) return false;
  size_t startDigits = endAt - 4;
  const size_t startStop = startDigits;
  while (startDigits > 0 && hexDigit(line[startDigits - 1]) >= 0) {
    --startDigits;
  }
  if (startDigits < 2 + kMarkerSize) return false;
  const size_t startAt = startDigits - 2;
  if (!parseAddress(line, startAt, startStop, &parsed->region.start) ||
      !parseAddress(line, endAt, size, &parsed->region.end)) {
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

std::string regionLineProblem(const RegionLine &line) {
  const Region &region = line.region;
  const std::string range =
      addressText(region.start) + ".." + addressText(region.end);
  if (region.end <= region.start) {
    return "region " + range + " does not end above its start";
  }
  // The size in thousandths of a MiB, split so that no product overflows:
  // size = q * 2^20 + r, and 1000 * r / 2^20 = whole + fraction / 2^20.
  const uint64_t size = region.size();
  const uint64_t scaled = 1000 * (size & 0xfffff);
  const uint64_t exact = 1000 * (size >> 20) + (scaled >> 20);
  const uint64_t fraction = scaled & 0xfffff;
  // "%.3f" rounds the double the size converts to; a size of more than
  // 2^53 bytes converts with an error of up to 2^11 bytes, 0.002 MiB.
  const uint64_t slack = size > (uint64_t{1} << 53) ? 2 : 0;
  uint64_t low = exact;
  uint64_t high = exact;
  if (fraction > 0x80000) low = high = exact + 1;
  if (fraction == 0x80000) high = exact + 1;  // a half: either way
  low = low > slack ? low - slack : 0;
  high += slack;
  if (line.milliMebibytes < low || line.milliMebibytes > high) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%" PRIu64 ".%03" PRIu64,
                  line.milliMebibytes / 1000, line.milliMebibytes % 1000);
    return "size " + std::string(figure) + " MiB does not match " + range +
           " (" + mebibytesText(size) + " MiB)";
  }
  if (size <= kListedRegionThreshold) {
    return "region " + range + " is 16 MiB or less, which a report never lists";
  }
  return "";
}

std::string mebibytesText(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(bytes) * 9.5367431640625e-07);
  return text;
}

std::string addressText(uint64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%08" PRIX64, address);
  return text;
}
