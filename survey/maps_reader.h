// maps_reader.h: reads the address ranges of a Linux maps file as a stream.
#ifndef TARQUELLON_SURVEY_MAPS_READER_H_
#define TARQUELLON_SURVEY_MAPS_READER_H_

#include <cstddef>
#include <cstdint>

// Where the maps text comes from: read fills into with up to capacity bytes
// and answers how many it wrote, 0 at the end, or a negative number when the
// text cannot be read.
struct MapsSource {
  void *context;
  long (*read)(void *context, char *into, size_t capacity);
};

// One mapping: the bytes from start up to, not including, end.
struct Mapping {
  uintptr_t start;
  uintptr_t end;
};

enum class MapsStatus {
  mapping,  // the next mapping was read
  end,      // the text ended after a whole line
  failed,   // the source failed, or the text is not a maps file
};

// Reads the text through a buffer of the caller's, which may be of any size
// from one byte: lines may be split across reads and may be longer than the
// buffer. Each line must begin "start-end ", two hexadecimal numbers of at
// most as many digits as a pointer holds; the rest of the
// line (permissions, offset, device, inode, a name that may hold spaces) is
// skipped. Mappings must rise: one that is empty, goes backwards or overlaps
// the one before makes the text malformed. Once failed, it stays failed.
struct MapsReader {
  MapsSource source{};
  char *buffer = nullptr;
  size_t capacity = 0;
  size_t position = 0;
  size_t filled = 0;
  bool sourceEnded = false;
  bool hasFailed = false;
  uintptr_t previousEnd = 0;
  // Where the digits of the last end address lie in the buffer (none: 0
  // digits), so that a start that repeats them, as that of an adjoining
  // mapping does, is known without reading its digits again. A refill
  // forgets them.
  const char *previousEndText = nullptr;
  size_t previousEndDigits = 0;
};

void mapsReaderInit(MapsReader *reader, MapsSource source, char *buffer,
                    size_t capacity);
MapsStatus mapsReaderNext(MapsReader *reader, Mapping *mapping);

#endif  // TARQUELLON_SURVEY_MAPS_READER_H_
