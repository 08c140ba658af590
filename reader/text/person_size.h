// person_size.h: a size written for a person, always with its unit.
#ifndef TARQUELLON_READER_TEXT_PERSON_SIZE_H_
#define TARQUELLON_READER_TEXT_PERSON_SIZE_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The one way the table, the chart, the trend's line and the picture write
// a size (the page's script writes it the same way): MiB below 10000 MiB,
// GiB below 1 TiB, TiB above, with two decimals below 100, one below 1000
// and none from there, rounded half up: "16.00 MiB", "497.4 MiB",
// "1965 MiB", "97.66 GiB", "128.0 TiB". At most 9 characters below
// 100000 TiB. The report's own lines, CSV and JSON keep their exact
// figures.
std::string sizeText(uint64_t bytes);
// The same put at `at`, at most kMostDigits bytes (digits.h); answers the
// end.
char *putSizeForPerson(char *at, uint64_t bytes);
void appendSizeForPerson(std::string *out, uint64_t bytes);
// A signed amount of bytes, such as a rate's, the same way with its sign:
// "-308.0 MiB"; with no sign where the figure shown is 0 ("0.00 MiB").
std::string signedSizeText(double bytes);

#endif  // TARQUELLON_READER_TEXT_PERSON_SIZE_H_
