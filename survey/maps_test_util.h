// maps_test_util.h: a maps text in memory, handed out in reads of a chosen
// size, for the reader's tests and fuzzer.
#ifndef TARQUELLON_SURVEY_MAPS_TEST_UTIL_H_
#define TARQUELLON_SURVEY_MAPS_TEST_UTIL_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "survey/maps_reader.h"

struct MemoryMaps {
  const char *text;
  size_t size;
  size_t largestRead;  // at most this many bytes a read; 0: as many as fit
  size_t offset = 0;
  // A read that would start at or pass this offset hands out the bytes
  // before it, then the next read fails with failErrno.
  size_t failAt = SIZE_MAX;
  int failErrno = EIO;
  size_t reads = 0;
};

inline long readMemoryMaps(void *context, char *into, size_t capacity) {
  auto *maps = static_cast<MemoryMaps *>(context);
  ++maps->reads;
  if (maps->offset >= maps->failAt) {
    errno = maps->failErrno;
    return -1;
  }
  size_t count = maps->size - maps->offset;
  if (count > maps->failAt - maps->offset) count = maps->failAt - maps->offset;
  if (count == 0) return 0;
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

#endif  // TARQUELLON_SURVEY_MAPS_TEST_UTIL_H_
