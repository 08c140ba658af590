// maps_reader.h: reads the mappings of a Linux maps file as a stream.
#ifndef TARQUELLON_SURVEY_MAPS_READER_H_
#define TARQUELLON_SURVEY_MAPS_READER_H_

#include <cstddef>
#include <cstdint>

// Where the maps text comes from: read fills into with up to capacity bytes
// and answers how many it wrote, 0 at the end, or a negative number with
// errno set when the text cannot be read.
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
  failed,   // see MapsReader::fault
};

enum class MapsFault {
  none,
  noBuffer,    // the buffer holds no byte
  readFailed,  // the source failed; MapsReader::readErrno says why
  notMaps,     // a line is not a mapping; MapsReader::badLine shows it
};

// How much of a line that is not a mapping is kept to show.
constexpr size_t kBadLineExcerpt = 64;

// Reads the text through a buffer of the caller's, which may be of any size
// from one byte: lines may be split across reads and may be longer than the
// buffer. Each line must begin "start-end ", two hexadecimal numbers of at
// most as many digits as a pointer holds with start below end; the rest of
// the line (permissions, offset, device, inode, a name that may hold
// spaces) is skipped.
//
// The kernel writes the file a page of text per read and resumes after the
// end address of the last line it gave, so mappings that change between
// reads show as lines that overlap what was already read: a mapping that
// grew over the end of the one before, or took its place, starts below that
// end. The reader answers each line from the end of the one before it, and
// skips a line that ends at or below it, so the mappings it answers rise and
// never overlap. Once failed, it stays failed.
struct MapsReader {
  MapsSource source{};
  char *buffer = nullptr;
  size_t capacity = 0;
  size_t position = 0;
  size_t filled = 0;
  bool sourceEnded = false;
  MapsFault fault = MapsFault::none;
  int readErrno = 0;
  char badLine[kBadLineExcerpt] = {};
  size_t badLineSize = 0;
  uintptr_t previousEnd = 0;
  // Where the digits of the last answered end address lie in the buffer
  // (none: 0 digits), so that a start that repeats them, as that of an
  // adjoining mapping does, is known without reading its digits again. The
  // line being read keeps its own until it is answered. A refill forgets
  // both.
  const char *previousEndText = nullptr;
  size_t previousEndDigits = 0;
  const char *lineEndText = nullptr;
  size_t lineEndDigits = 0;
};

void mapsReaderInit(MapsReader *reader, MapsSource source, char *buffer,
                    size_t capacity);
MapsStatus mapsReaderNext(MapsReader *reader, Mapping *mapping);

// Writes why the reader failed, as one NUL-terminated line of at most size
// bytes; name names the maps text in it, such as "/proc/self/maps".
void mapsFaultText(const MapsReader &reader, const char *name, char *text,
                   size_t size);

#endif  // TARQUELLON_SURVEY_MAPS_READER_H_
