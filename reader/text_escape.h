// text_escape.h: text from a log made safe for where it is shown: valid
// UTF-8 everywhere, and no control character sent raw to a terminal.
#ifndef TARQUELLON_READER_TEXT_ESCAPE_H_
#define TARQUELLON_READER_TEXT_ESCAPE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length in bytes of the UTF-8 sequence at text[at], or 0 where it is
// not a shortest-form sequence of a code point (overlong forms, surrogates
// and values past U+10FFFF are not); *code gets its code point.
size_t utf8Sequence(std::string_view text, size_t at, uint32_t *code);

// text with each byte that does not begin a UTF-8 sequence as U+FFFD.
void appendValidUtf8(std::string *out, std::string_view text);

// text for a terminal, at most `most` characters: valid UTF-8, control
// characters (C0, DEL and C1) as \xNN, and a text longer than `most` cut
// to most - 1 characters and "…". Answers the characters appended.
size_t appendForTerminal(std::string *out, std::string_view text, size_t most);

// The same cut from the front: "…" and the last most - 1 characters, for
// a file name whose end tells most.
size_t appendTailForTerminal(std::string *out, std::string_view text,
                             size_t most);

#endif  // TARQUELLON_READER_TEXT_ESCAPE_H_
