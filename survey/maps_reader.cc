// maps_reader.cc: a byte-at-a-time parser of maps lines that never re-reads.
#include "survey/maps_reader.h"

#include <cstring>

namespace {

enum class Field { start, end, rest };

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends one hexadecimal digit; false when value would overflow.
bool appendHexDigit(uintptr_t *value, int digit) {
  if (*value > (UINTPTR_MAX >> 4)) return false;
  *value = (*value << 4) | static_cast<uintptr_t>(digit);
  return true;
}

MapsStatus fail(MapsReader *reader) {
  reader->hasFailed = true;
  return MapsStatus::failed;
}

// Makes bytes available at reader->position; false at the end of the text.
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

MapsStatus finishLine(MapsReader *reader, uintptr_t start, uintptr_t end,
                      Mapping *mapping) {
  if (start >= end || start < reader->previousEnd) return fail(reader);
  reader->previousEnd = end;
  mapping->start = start;
  mapping->end = end;
  return MapsStatus::mapping;
}

}  // namespace

void mapsReaderInit(MapsReader *reader, MapsSource source, char *buffer,
                    size_t capacity) {
  *reader = MapsReader{source, buffer, capacity, 0, 0, false, capacity == 0, 0};
}

MapsStatus mapsReaderNext(MapsReader *reader, Mapping *mapping) {
  if (reader->hasFailed) return MapsStatus::failed;
  Field field = Field::start;
  uintptr_t start = 0;
  uintptr_t end = 0;
  bool fieldHasDigits = false;
  for (;;) {
    if (reader->position == reader->filled && !refill(reader)) {
      if (reader->hasFailed) return MapsStatus::failed;
      if (field == Field::rest) return finishLine(reader, start, end, mapping);
      if (field == Field::start && !fieldHasDigits) return MapsStatus::end;
      return fail(reader);
    }
    if (field == Field::rest) {
      const char *from = reader->buffer + reader->position;
      const size_t left = reader->filled - reader->position;
      const void *newline = std::memchr(from, '\n', left);
      if (newline == nullptr) {
        reader->position = reader->filled;
        continue;
      }
      reader->position +=
          static_cast<size_t>(static_cast<const char *>(newline) - from + 1);
      return finishLine(reader, start, end, mapping);
    }
    const char c = reader->buffer[reader->position++];
    const int digit = hexDigitValue(c);
    uintptr_t *value = field == Field::start ? &start : &end;
    if (digit >= 0) {
      if (!appendHexDigit(value, digit)) return fail(reader);
      fieldHasDigits = true;
    } else if (fieldHasDigits && field == Field::start && c == '-') {
      field = Field::end;
      fieldHasDigits = false;
    } else if (fieldHasDigits && field == Field::end && c == ' ') {
      field = Field::rest;
    } else {
      return fail(reader);
    }
  }
}
