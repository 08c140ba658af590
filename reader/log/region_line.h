// region_line.h: reads one line of a free address-space report exactly as
// the module prints it, and checks that its figures agree.
#ifndef TARQUELLON_READER_LOG_REGION_LINE_H_
#define TARQUELLON_READER_LOG_REGION_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/log/report.h"
#include "survey/report_words.h"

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

#endif  // TARQUELLON_READER_LOG_REGION_LINE_H_
