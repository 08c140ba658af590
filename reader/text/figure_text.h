// figure_text.h: how the reader writes a figure: the report's own sizes,
// addresses and counts (survey/report_digits.h), as strings or put where a
// row is made, and the short names of nearer limits.
#ifndef TARQUELLON_READER_TEXT_FIGURE_TEXT_H_
#define TARQUELLON_READER_TEXT_FIGURE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "survey/report_digits.h"

// The room a figure put by report_digits.h or putSizeForPerson needs, at
// most: a count's 20 digits, an address's "0x" and 16, or a size's digits,
// point and decimals.
constexpr size_t kMostDigits = 32;

// Grows *out by what put(at) writes, at most `most` bytes, and answers
// nothing: put writes at `at` and answers the end of what it wrote.
template <typename Text, typename Put>
void appendPut(Text *out, size_t most, Put put) {
  const size_t size = out->size();
  out->resize(size + most);
  char *const begin = &(*out)[0];
  char *const end = put(begin + size);
  out->resize(static_cast<size_t>(end - begin));
}

// A byte count in MiB, to three decimals, as the report prints it ("%.3f"
// of the count times 2^-20).
std::string mebibytesText(uint64_t bytes);
void appendMebibytes(std::string *text, uint64_t bytes);

// A count in decimal, without printf or a string of its own.
void appendDecimal(std::string *text, uint64_t value);

// An address as the report prints it: 0x and at least 8 upper-case digits.
std::string addressText(uint64_t address);
void appendAddress(std::string *text, uint64_t address);

// The short name the table shows of a report's nearer limits, given their
// names joined by ", ": "AS" for RLIMIT_AS, "maps" for a count of
// mappings, joined by "+"; "-" for none.
std::string limitShortName(std::string_view names);

#endif  // TARQUELLON_READER_TEXT_FIGURE_TEXT_H_
