// maps_test_source.h: a maps text in memory, handed out in reads of a chosen
// size, for the reader's tests and fuzzer.
#ifndef TARQUELLON_SURVEY_MAPS_TEST_SOURCE_H_
#define TARQUELLON_SURVEY_MAPS_TEST_SOURCE_H_

#include <cstddef>
#include <cstring>

#include "survey/maps_reader.h"

struct MemoryMaps {
  const char *text;
  size_t size;
  size_t largestRead;  // at most this many bytes a read; 0: as many as fit
  size_t offset = 0;
  bool failAtEnd = false;  // answer an error instead of the end
  size_t reads = 0;
};

inline long readMemoryMaps(void *context, char *into, size_t capacity) {
  auto *maps = static_cast<MemoryMaps *>(context);
  ++maps->reads;
  size_t count = maps->size - maps->offset;
  if (count == 0) return maps->failAtEnd ? -1 : 0;
  if (count > capacity) count = capacity;
  if (maps->largestRead != 0 && count > maps->largestRead) {
    count = maps->largestRead;
  }
  std::memcpy(into, maps->text + maps->offset, count);
  maps->offset += count;
  return static_cast<long>(count);
}

inline MapsSource memoryMapsSource(MemoryMaps *maps) {
  return MapsSource{maps, readMemoryMaps};
}

#endif  // TARQUELLON_SURVEY_MAPS_TEST_SOURCE_H_
