// outside_text.h: text that comes from outside the reader (a file name, a
// label, a writer's name, a line quoted in a message) made harmless for
// each place it is shown: the one layer every message and output file
// takes such text through.
#ifndef TARQUELLON_READER_TEXT_OUTSIDE_TEXT_H_
#define TARQUELLON_READER_TEXT_OUTSIDE_TEXT_H_

#include <string>
#include <string_view>

// For a terminal or a log (standard error, the table, the closing lines):
// valid UTF-8 with no control character (C0, ESC among them, DEL, C1) and
// no line end raw, each as \xNN, and no separator or mark that turns the
// text's direction, each as \uNNNN. A message built of such text is one
// line, and shows what it holds.
std::string terminalText(std::string_view text);

// For XML's text (an SVG picture, a page): & < > " ' as entities, and
// each byte that is not UTF-8, or character XML 1.0 does not allow (C0
// but tab and the line ends, U+FFFE, U+FFFF), as U+FFFD.
std::string xmlContent(std::string_view text);

// The same for an attribute's value (JUnit's), the tab and line ends as
// character references, which an XML reader keeps as they are.
std::string xmlAttribute(std::string_view text);

// As a quoted JSON string: bytes that are not UTF-8 as U+FFFD, every
// control character escaped.
std::string jsonString(std::string_view text);

// As a label's value in Prometheus' text format (the metrics), between
// its quotes: bytes that are not UTF-8 as U+FFFD, the backslash, the quote
// and the line feed as \\, \" and \n, as the format asks; the rest as it
// is, every line of the file one sample still.
std::string prometheusLabel(std::string_view text);

#endif  // TARQUELLON_READER_TEXT_OUTSIDE_TEXT_H_
