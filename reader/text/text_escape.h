// text_escape.h: text from a log made safe for where it is shown: valid
// UTF-8 everywhere, and no control character sent raw to a terminal.
#ifndef TARQUELLON_READER_TEXT_TEXT_ESCAPE_H_
#define TARQUELLON_READER_TEXT_TEXT_ESCAPE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length in bytes of the UTF-8 sequence at text[at], or 0 where it is
// not a shortest-form sequence of a code point (overlong forms, surrogates
// and values past U+10FFFF are not); *code gets its code point.
size_t utf8Sequence(std::string_view text, size_t at, uint32_t *code);

// Where utf8Sequence finds none at text[at]: the bytes one U+FFFD stands
// for, the longest start of a well-formed sequence there, at least one
// (Unicode's maximal subpart: a sequence cut short, E2 80, is one U+FFFD;
// a byte no sequence can hold, C0 or ED A0, one each). Every output form
// replaces bad bytes by this measure.
size_t utf8BadLength(std::string_view text, size_t at);

// text with each maximal subpart that is not UTF-8 as one U+FFFD.
void appendValidUtf8(std::string *out, std::string_view text);

// text for a terminal, at most `most` characters: valid UTF-8, control
// characters (C0, DEL and C1) as \xNN, the line and paragraph separators
// and the marks that turn text's direction (U+2028, U+202E, ...) as
// \uNNNN, and a text longer than `most` cut to most - 1 characters and
// "…". Answers the characters appended.
size_t appendForTerminal(std::string *out, std::string_view text, size_t most);

// The same cut from the front: "…" and the last most - 1 characters, for
// a file name whose end tells most.
size_t appendTailForTerminal(std::string *out, std::string_view text,
                             size_t most);

// Whether XML 1.0 allows the code point in its text.
bool allowedInXml(uint32_t code);

// Text for XML: & < > " ' as entities, bytes that are not UTF-8 or not
// allowed in XML as U+FFFD.
std::string xmlText(const std::string &text);

// text as a quoted JSON string: bytes that are not UTF-8 as U+FFFD, as in
// every other form.
void appendJsonString(std::string *out, const std::string &text);
// The same, to stand inside an HTML <script> element: every '<' as \u003c,
// so that no text can close the element ("</script>") or open a comment in
// it.
void appendScriptJsonString(std::string *out, const std::string &text);

// text as a label's value in Prometheus' text exposition format, between
// its quotes: valid UTF-8, and the backslash, the quote and the line feed
// as \\, \" and \n, as the format says.
void appendPrometheusLabelValue(std::string *out, std::string_view text);

#endif  // TARQUELLON_READER_TEXT_TEXT_ESCAPE_H_
