// line_frame.cc: framed lines written, and their times read back.
#include "reader/time/line_frame.h"

#include <string_view>

#include "reader/time/label_time.h"

void appendFramedLine(std::string *out, const LogTime *time, const char *text,
                      size_t size, const std::string &writer) {
  // A writer given without a time is dropped, since unframeLine looks for one only in a line that
  // begins with kFrameTimed.
  if (time != nullptr) {
    *out += kFrameTimed;
    appendIsoTime(out, *time);
    if (!writer.empty()) {
      *out += kFrameWriter;
      *out += writer;
    }
  }
  *out += kFrameText;
  out->append(text, size);
  *out += '\n';
}

void appendFramedNote(std::string *out, const std::string &note) {
  *out += kFrameNote;
  // Each CR or LF becomes one space, so the note stays on one framed line.
  for (const char c : note) *out += c == '\n' || c == '\r' ? ' ' : c;
  *out += '\n';
}

std::optional<LogTime> frameTime(const char *time, size_t size) {
  const LabelTime found = findLabelTime(std::string_view(time, size));
  // A yearless time is refused too, because appendIsoTime writes a year.
  if (found.kind != LabelTime::Kind::dated) return std::nullopt;
  return found.dated;
}
