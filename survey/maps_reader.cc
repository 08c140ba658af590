// maps_reader.cc: parses maps lines out of a stream without reading any byte
// twice from the source.
#include "survey/maps_reader.h"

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

// Reads "start-end " from the front of [line, end); *rest is then the first
// byte after it. Cut where the buffer ends first.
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
  if (!isAddressWidth(endDigits) || *at != ' ') return Parse::malformed;
  reader->previousEndText = endText;
  reader->previousEndDigits = endDigits;
  *rest = at + 1;
  return Parse::ok;
}

MapsStatus fail(MapsReader *reader) {
  reader->hasFailed = true;
  return MapsStatus::failed;
}

// Makes bytes available at reader->position; false at the end of the text
// or where the source failed.
bool refill(MapsReader *reader) {
  if (reader->sourceEnded) return false;
  const long got = reader->source.read(reader->source.context, reader->buffer,
                                       reader->capacity);
  if (got <= 0 || static_cast<size_t>(got) > reader->capacity) {
    reader->sourceEnded = true;
    reader->hasFailed = got != 0;
    return false;
  }
  reader->position = 0;
  reader->filled = static_cast<size_t>(got);
  reader->previousEndDigits = 0;  // the text it pointed at is gone
  return true;
}

MapsStatus finishLine(MapsReader *reader, Mapping range, Mapping *mapping) {
  if (range.start >= range.end || range.start < reader->previousEnd) {
    return fail(reader);
  }
  reader->previousEnd = range.end;
  *mapping = range;
  return MapsStatus::mapping;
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
    if (!refill(reader)) return !reader->hasFailed;
  }
}

// A line whose range the buffer cuts, read a byte at a time across refills
// by the same rules as parseRange. Reading past the cut refills the buffer,
// so no end text of an earlier line is left to match against.
MapsStatus readCutLine(MapsReader *reader, Mapping *mapping) {
  bool inStart = true;
  Mapping range{0, 0};
  size_t digits = 0;
  for (;;) {
    if (reader->position == reader->filled && !refill(reader)) {
      if (reader->hasFailed) return MapsStatus::failed;
      if (inStart && digits == 0) return MapsStatus::end;
      return fail(reader);
    }
    const char c = reader->buffer[reader->position++];
    const int digit = hexDigitValue(c);
    if (digit >= 0 && digits < kMostDigits) {
      uintptr_t *value = inStart ? &range.start : &range.end;
      *value = (*value << 4) | static_cast<uintptr_t>(digit);
      ++digits;
    } else if (digits > 0 && inStart && c == '-') {
      inStart = false;
      digits = 0;
    } else if (digits > 0 && !inStart && c == ' ') {
      if (!skipRestOfLine(reader)) return MapsStatus::failed;
      return finishLine(reader, range, mapping);
    } else {
      return fail(reader);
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
  reader->hasFailed = capacity == 0;
}

MapsStatus mapsReaderNext(MapsReader *reader, Mapping *mapping) {
  if (reader->hasFailed) return MapsStatus::failed;
  if (reader->position == reader->filled && !refill(reader)) {
    return reader->hasFailed ? MapsStatus::failed : MapsStatus::end;
  }
  // Most ranges lie whole in the buffer: those are parsed where they are.
  Mapping range{0, 0};
  const char *rest = nullptr;
  switch (parseRange(reader, reader->buffer + reader->position,
                     reader->buffer + reader->filled, &range, &rest)) {
    case Parse::malformed:
      return fail(reader);
    case Parse::cut:
      return readCutLine(reader, mapping);
    case Parse::ok:
      break;
  }
  reader->position = static_cast<size_t>(rest - reader->buffer);
  if (!skipRestOfLine(reader)) return MapsStatus::failed;
  return finishLine(reader, range, mapping);
}
