// line_frame.h: the lines of a log that carry their own time (a container's
// or the journal's, or when they arrived), framed for the line reader.
#ifndef TARQUELLON_READER_TIME_LINE_FRAME_H_
#define TARQUELLON_READER_TIME_LINE_FRAME_H_

#include <cstddef>
#include <optional>
#include <string>

#include "reader/time/log_time.h"

// A framed line is one of:
//   'T' TIME US TEXT   the line's text, and its time (ISO 8601, as
//                      appendIsoTime writes it)
//   'T' TIME RS WRITER US TEXT
//                      the same, and the writer the log names of it (a
//                      journal's "pid N", a container's stream), which
//                      holds no separator nor line end
//   US TEXT            the line's text, with no time of its own
//   '!' NOTE           no text: what is wrong with the log's line here
//   (empty)            an empty line
// where US is the unit separator (0x1F), which no time holds: the text
// after it may hold anything but a line end.
constexpr char kFrameTimed = 'T';
constexpr char kFrameText = '\x1F';
constexpr char kFrameNote = '!';
constexpr char kFrameWriter = '\x1E';

struct FramedLine {
  bool note = false;
  size_t at = 0;        // where the text, or the note, begins
  size_t timeSize = 0;  // the time's bytes, from 1; 0: the line has none
  // The writer's bytes, just before the text's separator; 0: none named.
  size_t writerSize = 0;
};

// Where a framed line's parts lie (its line end and CR already taken off).
inline FramedLine unframeLine(const char *line, size_t size) {
  FramedLine framed;
  if (size == 0) return framed;
  if (line[0] == kFrameText) {
    framed.at = 1;
  } else if (line[0] == kFrameNote) {
    framed.note = true;
    framed.at = 1;
  } else if (line[0] == kFrameTimed) {
    size_t end = 1;
    size_t writer = 0;  // where its separator is; 0: none
    while (end < size && line[end] != kFrameText) {
      if (line[end] == kFrameWriter && writer == 0) writer = end;
      ++end;
    }
    framed.timeSize = (writer != 0 ? writer : end) - 1;
    if (writer != 0) framed.writerSize = end - writer - 1;
    framed.at = end < size ? end + 1 : size;
  }
  return framed;
}

// A framed line of text and its time (none: null), with its line end; and
// its writer, where it has a time and writer is not empty.
void appendFramedLine(std::string *out, const LogTime *time, const char *text,
                      size_t size, const std::string &writer = std::string());
// A framed note, with its line end; a line end in note becomes a space.
void appendFramedNote(std::string *out, const std::string &note);

// The time of a framed line; none where it is not one appendIsoTime wrote.
std::optional<LogTime> frameTime(const char *time, size_t size);

#endif  // TARQUELLON_READER_TIME_LINE_FRAME_H_
