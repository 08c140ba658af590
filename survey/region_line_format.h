// region_line_format.h: a report's region line, written without printf.
#ifndef TARQUELLON_SURVEY_REGION_LINE_FORMAT_H_
#define TARQUELLON_SURVEY_REGION_LINE_FORMAT_H_

#include <cstddef>
#include <cstdint>

// The longest region line and its NUL: a size of 2^64 bytes and two
// 16-digit addresses take 79 bytes.
constexpr size_t kRegionLineCapacity = 80;

// Writes the line of the free region from start for size bytes into line,
// NUL-terminated, and answers its length. The bytes are those of
// "  %.3fMb available from 0x%08lX to 0x%08lX\n" printed with the size as
// a double of mebibytes (size times 2^-20; past 2^53 bytes the double
// rounds the size), and the addresses start and start + size: the size
// rounded from its exact binary value, a half to the even thousandth, and
// each address in at least eight upper-case hexadecimal digits, as glibc's
// printf and mingw-w64's print them. Allocates nothing.
size_t formatRegionLine(uintptr_t start, uintptr_t size,
                        char (&line)[kRegionLineCapacity]);

#endif  // TARQUELLON_SURVEY_REGION_LINE_FORMAT_H_
