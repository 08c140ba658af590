// region_line.h: reads one line of a free address-space report exactly as
// the module prints it, and checks that its figures agree.
#ifndef TARQUELLON_READER_LOG_REGION_LINE_H_
#define TARQUELLON_READER_LOG_REGION_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "survey/report_words.h"

// A free region: the bytes from start up to, not including, end.
struct Region {
  uint64_t start;
  uint64_t end;
  uint64_t size() const { return end - start; }
  bool operator==(const Region &other) const {
    return start == other.start && end == other.end;
  }
};

// A region line as printed: its size in thousandths of a MiB, as the
// report rounded it, and its two addresses.
struct RegionLine {
  uint64_t milliMebibytes;
  Region region;
  size_t prefixSize;  // the bytes before the line's two leading spaces
};

// Reads line (no line end) as the module's region line, with any text
// before its two leading spaces: the size as digits, a point and three
// digits, with no leading zero; the addresses as 0x and 8 to 16 upper-case
// hexadecimal digits, no more than 8 where a zero leads. False where the
// line is of another form.
bool parseRegionLine(const char *line, size_t size, RegionLine *parsed);

// Why a region line's figures are not the module's, or "": the end must lie
// above the start, the printed size must be what "%.3f" makes of the size in
// MiB, and the region must be larger than 16 MiB, as every listed one is.
std::string regionLineProblem(const RegionLine &line);
// Whether regionLineProblem(line) is "", with no string made.
bool regionLineAgrees(const RegionLine &line);

// A byte count in MiB, to three decimals, as the report prints it ("%.3f"
// of the count times 2^-20).
std::string mebibytesText(uint64_t bytes);
void appendMebibytes(std::string *text, uint64_t bytes);

// A count in decimal, without printf or a string of its own.
void appendDecimal(std::string *text, uint64_t value);

// An address as the report prints it: 0x and at least 8 upper-case digits.
std::string addressText(uint64_t address);
void appendAddress(std::string *text, uint64_t address);

#endif  // TARQUELLON_READER_LOG_REGION_LINE_H_
