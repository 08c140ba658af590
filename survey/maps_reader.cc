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

// The value of the hexadecimal number [from, to): false where it is empty,
// too wide, or holds a byte that is not a digit. The loop has no branch that
// depends on the text: reading /proc/self/maps enters the kernel every few
// kilobytes, and after a system call the branch predictor has often
// forgotten what it learnt.
bool hexValue(const char *from, const char *to, uintptr_t *value) {
  const auto digits = static_cast<size_t>(to - from);
  if (digits == 0 || digits > kMostDigits) return false;
  uintptr_t result = 0;
  int notDigit = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int digit = hexDigitValue(from[i]);
    notDigit |= digit;
    result = (result << 4) | static_cast<uintptr_t>(digit & 0xf);
  }
  *value = result;
  return notDigit >= 0;
}

// Reads "start-end " from the front of the whole line [line, end).
bool parseRange(const char *line, const char *end, Mapping *range) {
  const auto *dash = static_cast<const char *>(
      std::memchr(line, '-', static_cast<size_t>(end - line)));
  if (dash == nullptr) return false;
  const auto *space = static_cast<const char *>(
      std::memchr(dash + 1, ' ', static_cast<size_t>(end - dash - 1)));
  return space != nullptr && hexValue(line, dash, &range->start) &&
         hexValue(dash + 1, space, &range->end);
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

// A line that does not lie whole in the buffer, read a byte at a time across
// refills, with the same rules as parseRange.
MapsStatus readSplitLine(MapsReader *reader, Mapping *mapping) {
  enum class Field { start, end, rest };
  Field field = Field::start;
  Mapping range{0, 0};
  size_t digits = 0;
  for (;;) {
    if (reader->position == reader->filled && !refill(reader)) {
      if (reader->hasFailed) return MapsStatus::failed;
      if (field == Field::rest) return finishLine(reader, range, mapping);
      if (field == Field::start && digits == 0) return MapsStatus::end;
      return fail(reader);
    }
    if (field == Field::rest) {
      const char *from = reader->buffer + reader->position;
      const size_t left = reader->filled - reader->position;
      const auto *newline =
          static_cast<const char *>(std::memchr(from, '\n', left));
      if (newline == nullptr) {
        reader->position = reader->filled;
        continue;
      }
      reader->position += static_cast<size_t>(newline - from + 1);
      return finishLine(reader, range, mapping);
    }
    const char c = reader->buffer[reader->position++];
    const int digit = hexDigitValue(c);
    uintptr_t *value = field == Field::start ? &range.start : &range.end;
    if (digit >= 0 && digits < kMostDigits) {
      *value = (*value << 4) | static_cast<uintptr_t>(digit);
      ++digits;
    } else if (digits > 0 && digit < 0 && field == Field::start && c == '-') {
      field = Field::end;
      digits = 0;
    } else if (digits > 0 && digit < 0 && field == Field::end && c == ' ') {
      field = Field::rest;
    } else {
      return fail(reader);
    }
  }
}

}  // namespace

void mapsReaderInit(MapsReader *reader, MapsSource source, char *buffer,
                    size_t capacity) {
  *reader = MapsReader{source, buffer, capacity, 0, 0, false, capacity == 0, 0};
}

MapsStatus mapsReaderNext(MapsReader *reader, Mapping *mapping) {
  if (reader->hasFailed) return MapsStatus::failed;
  // Most lines lie whole in the buffer: those are parsed where they are.
  const char *from = reader->buffer + reader->position;
  const size_t left = reader->filled - reader->position;
  const auto *newline = static_cast<const char *>(
      left == 0 ? nullptr : std::memchr(from, '\n', left));
  if (newline == nullptr) return readSplitLine(reader, mapping);
  Mapping range{0, 0};
  if (!parseRange(from, newline, &range)) return fail(reader);
  reader->position += static_cast<size_t>(newline - from + 1);
  return finishLine(reader, range, mapping);
}
