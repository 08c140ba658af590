// line_forms.h: the near forms of a report's lines, which a writer that
// changed, lost or replaced a byte of them leaves.
#ifndef TARQUELLON_READER_LOG_LINE_FORMS_H_
#define TARQUELLON_READER_LOG_LINE_FORMS_H_

#include <cstddef>
#include <string_view>

// Whether line has a region line's shape, "available from 0x... to 0x...",
// in any case, with any blank or non-ASCII space for a space, NUL or CR
// bytes anywhere in it, and whatever size before it (or none), only blanks
// after it. For a line that is not the module's exact region line.
bool nearRegionLine(std::string_view line);

// Whether line bears a region line's figures with its word mangled: a size
// in Mb (any case) or an address of eight or more hexadecimal digits
// (after an x, or with a letter among them: a date's digits are none), and
// a word within two edits of "available". For a line inside a report that
// is not the module's region line.
bool mangledRegionLine(std::string_view line);

// Whether line holds words with one byte changed, removed or added (a
// non-ASCII space counts as one byte); *at gets where they begin. For a
// line that does not hold the words themselves.
bool nearWords(std::string_view line, std::string_view words, size_t *at);

// Whether line is an alert of the host's cut short: the stops-short words
// without the address and reason after them, or cut within them, or an
// alert of a nearer limit whose figures are cut. For a line whose alert
// was not read.
bool cutAlert(std::string_view line);

#endif  // TARQUELLON_READER_LOG_LINE_FORMS_H_
