// maps_reader.cc: parses maps lines out of a stream without reading any byte
// twice from the source.
#include "survey/maps_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The most digits an address may have: more would not fit in a pointer.
constexpr size_t kMostDigits = 2 * sizeof(uintptr_t);

// The value of each byte as a hexadecimal digit, or -1.
struct HexDigits {
  signed char value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                        : static_cast<signed char>(-1);
    }
  }
};
constexpr HexDigits kHexDigits;

int hexDigitValue(char c) {
  return kHexDigits.value[static_cast<unsigned char>(c)];
}

// Reads the hexadecimal digits at *at, before end, into *value; answers
// how many there were. *at moves past them.
size_t readHexDigits(const char **at, const char *end, uintptr_t *value) {
  const char *c = *at;
  uintptr_t result = 0;
  for (int digit = 0; c < end && (digit = hexDigitValue(*c)) >= 0; ++c) {
    result = (result << 4) | static_cast<uintptr_t>(digit);
  }
  const auto digits = static_cast<size_t>(c - *at);
  *at = c;
  *value = result;
  return digits;
}

bool isAddressWidth(size_t digits) {
  return digits > 0 && digits <= kMostDigits;
}

enum class Parse { ok, malformed, cut };

// Reads "start-end " from the front of [line, end), start below end; *rest
// is then the first byte after it. Cut where the buffer ends first.
Parse parseRange(MapsReader *reader, const char *line, const char *end,
                 Mapping *range, const char **rest) {
  const char *at = line;
  const size_t known = reader->previousEndDigits;
  if (known != 0 && static_cast<size_t>(end - line) > known &&
      line[known] == '-' &&
      std::memcmp(line, reader->previousEndText, known) == 0) {
    range->start = reader->previousEnd;
    at += known + 1;
  } else {
    const size_t startDigits = readHexDigits(&at, end, &range->start);
    if (at == end) return Parse::cut;
    if (!isAddressWidth(startDigits) || *at++ != '-') return Parse::malformed;
  }
  const char *endText = at;
  const size_t endDigits = readHexDigits(&at, end, &range->end);
  if (at == end) return Parse::cut;
  if (!isAddressWidth(endDigits) || *at != ' ' || range->start >= range->end) {
    return Parse::malformed;
  }
  reader->lineEndText = endText;
  reader->lineEndDigits = endDigits;
  *rest = at + 1;
  return Parse::ok;
}

// Makes bytes available at reader->position; false at the end of the text
// or where the source failed.
bool refill(MapsReader *reader) {
  if (reader->sourceEnded) return false;
  const long got = reader->source.read(reader->source.context, reader->buffer,
                                       reader->capacity);
  const int error = errno;
  if (got <= 0 || static_cast<size_t>(got) > reader->capacity) {
    reader->sourceEnded = true;
    if (got != 0) {
      reader->fault = MapsFault::readFailed;
      // A source that wrote past the buffer gave no errno of its own.
      reader->readErrno = got < 0 ? error : EIO;
    }
    return false;
  }
  reader->position = 0;
  reader->filled = static_cast<size_t>(got);
  // The text they pointed at is gone.
  reader->previousEndDigits = 0;
  reader->lineEndDigits = 0;
  return true;
}

// Ends the reading at a line that is not a mapping. The excerpt holds the
// line as far as it was read; the rest of it, up to the newline and as far
// as the excerpt has room, is added so that the line shows whole.
MapsStatus notMaps(MapsReader *reader, bool atNewline) {
  while (!atNewline && reader->badLineSize < kBadLineExcerpt &&
         (reader->position < reader->filled || refill(reader))) {
    const char c = reader->buffer[reader->position++];
    atNewline = c == '\n';
    if (!atNewline) reader->badLine[reader->badLineSize++] = c;
  }
  reader->fault = MapsFault::notMaps;
  return MapsStatus::failed;
}

// Answers the line's range from the end of the one before it on; false for
// a line that lies wholly at or below that end, as one already read does.
bool answerLine(MapsReader *reader, Mapping range, Mapping *mapping) {
  if (range.end <= reader->previousEnd) return false;
  if (range.start < reader->previousEnd) range.start = reader->previousEnd;
  reader->previousEnd = range.end;
  reader->previousEndText = reader->lineEndText;
  reader->previousEndDigits = reader->lineEndDigits;
  *mapping = range;
  return true;
}

// Moves past the next newline, across refills; the text may also end
// there. False where the source failed.
bool skipRestOfLine(MapsReader *reader) {
  for (;;) {
    const char *from = reader->buffer + reader->position;
    const size_t left = reader->filled - reader->position;
    const auto *newline = static_cast<const char *>(
        left == 0 ? nullptr : std::memchr(from, '\n', left));
    if (newline != nullptr) {
      reader->position += static_cast<size_t>(newline - from + 1);
      return true;
    }
    reader->position = reader->filled;
    if (!refill(reader)) return reader->fault == MapsFault::none;
  }
}

// A line whose range the buffer cuts, read a byte at a time across refills
// by the same rules as parseRange, up to the end of the line. Reading past
// the cut refills the buffer, so no end text of an earlier line is left to
// match against. The bytes read are kept in the excerpt as they come, since
// the buffer no longer holds them should the line turn out bad.
MapsStatus readCutLine(MapsReader *reader, Mapping *range) {
  bool inStart = true;
  *range = Mapping{0, 0};
  size_t digits = 0;
  reader->badLineSize = 0;
  for (;;) {
    if (reader->position == reader->filled && !refill(reader)) {
      if (reader->fault != MapsFault::none) return MapsStatus::failed;
      if (inStart && digits == 0) return MapsStatus::end;
      return notMaps(reader, true);
    }
    const char c = reader->buffer[reader->position++];
    if (c != '\n' && reader->badLineSize < kBadLineExcerpt) {
      reader->badLine[reader->badLineSize++] = c;
    }
    const int digit = hexDigitValue(c);
    if (digit >= 0 && digits < kMostDigits) {
      uintptr_t *value = inStart ? &range->start : &range->end;
      *value = (*value << 4) | static_cast<uintptr_t>(digit);
      ++digits;
    } else if (digits > 0 && inStart && c == '-') {
      inStart = false;
      digits = 0;
    } else if (digits > 0 && !inStart && c == ' ' &&
               range->start < range->end) {
      if (!skipRestOfLine(reader)) return MapsStatus::failed;
      return MapsStatus::mapping;
    } else {
      return notMaps(reader, c == '\n');
    }
  }
}

}  // namespace

void mapsReaderInit(MapsReader *reader, MapsSource source, char *buffer,
                    size_t capacity) {
  *reader = MapsReader{};
  reader->source = source;
  reader->buffer = buffer;
  reader->capacity = capacity;
  if (capacity == 0) reader->fault = MapsFault::noBuffer;
}

MapsStatus mapsReaderNext(MapsReader *reader, Mapping *mapping) {
  for (;;) {
    if (reader->fault != MapsFault::none) return MapsStatus::failed;
    if (reader->position == reader->filled && !refill(reader)) {
      return reader->fault != MapsFault::none ? MapsStatus::failed
                                              : MapsStatus::end;
    }
    // Most ranges lie whole in the buffer: those are parsed where they are.
    Mapping range{0, 0};
    const char *rest = nullptr;
    switch (parseRange(reader, reader->buffer + reader->position,
                       reader->buffer + reader->filled, &range, &rest)) {
      case Parse::malformed:
        reader->badLineSize = 0;
        return notMaps(reader, false);
      case Parse::cut: {
        const MapsStatus status = readCutLine(reader, &range);
        if (status != MapsStatus::mapping) return status;
        break;
      }
      case Parse::ok:
        reader->position = static_cast<size_t>(rest - reader->buffer);
        if (!skipRestOfLine(reader)) return MapsStatus::failed;
        break;
    }
    if (answerLine(reader, range, mapping)) return MapsStatus::mapping;
  }
}

void mapsFaultText(const MapsReader &reader, const char *name, char *text,
                   size_t size) {
  switch (reader.fault) {
    case MapsFault::none:
      std::snprintf(text, size, "%s has not failed", name);
      return;
    case MapsFault::noBuffer:
      std::snprintf(text, size, "no buffer to read %s through", name);
      return;
    case MapsFault::readFailed:
      std::snprintf(text, size, "cannot read %s: %s", name,
                    std::strerror(reader.readErrno));
      return;
    case MapsFault::notMaps:
      break;
  }
  // The line as C would write it, so that any byte in it shows.
  char shown[4 * kBadLineExcerpt + 1];
  size_t used = 0;
  for (size_t i = 0; i < reader.badLineSize; ++i) {
    const auto c = static_cast<unsigned char>(reader.badLine[i]);
    const size_t room = sizeof shown - used;
    if (c == '"' || c == '\\') {
      used += static_cast<size_t>(std::snprintf(shown + used, room, "\\%c", c));
    } else if (c >= 0x20 && c < 0x7f) {
      shown[used++] = static_cast<char>(c);
    } else {
      used +=
          static_cast<size_t>(std::snprintf(shown + used, room, "\\x%02X", c));
    }
  }
  shown[used] = '\0';
  std::snprintf(text, size, "%s holds a line that is not a mapping: \"%s%s\"",
                name, shown,
                reader.badLineSize == kBadLineExcerpt ? "..." : "");
}
