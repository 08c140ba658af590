// maps_reader_fuzzer.cc: feeds the maps reader and its region answers
// arbitrary text through arbitrary buffer and read sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "survey/maps_reader.h"
#include "survey/maps_regions.h"
#include "survey/maps_test_util.h"
#include "survey/user_space_top_linux.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Every mapping read is non-empty and lies above the one before; the reader
// ends, and stays ended, within one answer per byte. Answers what it read,
// how it ended, and why where it failed.
struct Read {
  std::vector<Mapping> mappings;
  MapsStatus last;
  std::string faultText;  // empty unless it failed
};

Read readMappings(const char *text, size_t size, size_t capacity,
                  size_t largestRead) {
  MemoryMaps maps{text, size, largestRead};
  std::vector<char> buffer(capacity);
  MapsReader reader{};
  mapsReaderInit(&reader, memoryMapsSource(&maps), buffer.data(), capacity);
  Mapping mapping{};
  uintptr_t previousEnd = 0;
  Read read{{}, MapsStatus::mapping, ""};
  for (size_t answers = 0; answers <= size + 1; ++answers) {
    read.last = mapsReaderNext(&reader, &mapping);
    if (read.last != MapsStatus::mapping) break;
    check(mapping.start < mapping.end);
    check(mapping.start >= previousEnd);
    previousEnd = mapping.end;
    read.mappings.push_back(mapping);
  }
  check(read.last != MapsStatus::mapping);
  check(mapsReaderNext(&reader, &mapping) == read.last);
  // A failure says why, in one line.
  check((read.last == MapsStatus::failed) == (reader.fault != MapsFault::none));
  if (read.last == MapsStatus::failed) {
    char why[512];
    mapsFaultText(reader, "maps", why, sizeof why);
    read.faultText = why;
    check(!read.faultText.empty() &&
          read.faultText.find('\n') == std::string::npos);
  }
  return read;
}

bool operator==(const Read &a, const Read &b) {
  if (a.last != b.last || a.faultText != b.faultText ||
      a.mappings.size() != b.mappings.size()) {
    return false;
  }
  for (size_t i = 0; i < a.mappings.size(); ++i) {
    if (a.mappings[i].start != b.mappings[i].start ||
        a.mappings[i].end != b.mappings[i].end) {
      return false;
    }
  }
  return true;
}

// The regions answered from the lowest address up never go backwards, never
// overlap, are never empty, and stop at top.
void walkRegions(const char *text, size_t size, size_t capacity,
                 size_t largestRead, uintptr_t lowest, uintptr_t top) {
  MemoryMaps maps{text, size, largestRead};
  std::vector<char> buffer(capacity);
  MapsRegions regions{};
  mapsRegionsInit(&regions, memoryMapsSource(&maps), buffer.data(), capacity,
                  top);
  uintptr_t cursor = lowest;
  for (size_t answers = 0; cursor < top; ++answers) {
    check(answers <= 2 * size + 2);
    RegionAnswer answer{};
    if (!mapsRegionAt(&regions, cursor, &answer)) break;
    check(answer.size > 0);
    check(cursor + answer.size > cursor);
    if (answer.isFree) check(cursor + answer.size <= top);
    cursor += answer.size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  const size_t capacity = 1 + data[0];
  const size_t largestRead = data[1] % 64;
  const uintptr_t lowest = static_cast<uintptr_t>(data[2]) << 12;
  const char *text = reinterpret_cast<const char *>(data + 3);
  const size_t textSize = size - 3;
  // However the text is cut into reads and buffers, it reads the same as
  // through one buffer that holds all of it.
  check(readMappings(text, textSize, capacity, largestRead) ==
        readMappings(text, textSize, textSize + 1, 0));
  walkRegions(text, textSize, capacity, largestRead, lowest, kUserSpaceCap);
  return 0;
}
