// maps_regions.cc: turns rising mappings into mapped regions and the gaps
// between them.
#include "survey/maps_regions.h"

// Answers rising addresses from one pass over the maps text, holding a single mapping of lookahead
// in next. Init comes first; each query then drops mappings that end at or below its address and
// reads on until one ends above it or the text is over. A dropped mapping cannot be seen again.
void mapsRegionsInit(MapsRegions *regions, MapsSource source, char *buffer,
                     size_t capacity, uintptr_t top) {
  mapsReaderInit(&regions->reader, source, buffer, capacity);
  regions->top = top;
  regions->next = Mapping{0, 0};
  regions->hasNext = false;
  regions->mapsEnded = false;
  regions->mappings = 0;
  regions->mappedBytes = 0;
}

bool mapsRegionAt(void *context, uintptr_t address, RegionAnswer *answer) {
  auto *regions = static_cast<MapsRegions *>(context);
  while (!regions->mapsEnded &&
         (!regions->hasNext || regions->next.end <= address)) {
    switch (mapsReaderNext(&regions->reader, &regions->next)) {
      case MapsStatus::mapping:
        // The first mapping at or above top ends the reading for good and stays out of both
        // totals.
        regions->hasNext = regions->next.start < regions->top;
        regions->mapsEnded = !regions->hasNext;
        if (regions->hasNext) {
          ++regions->mappings;
          regions->mappedBytes += regions->next.end - regions->next.start;
        }
        break;
      case MapsStatus::end:
        regions->hasNext = false;
        regions->mapsEnded = true;
        break;
      case MapsStatus::failed:
        return false;
    }
  }
  if (mapsListedNone(*regions)) return false;
  if (regions->hasNext && regions->next.start <= address) {
    *answer = RegionAnswer{regions->next.end - address, false};
    return true;
  }
  // With top 0x100000 and a last mapping ending at 0x20000, address 0x20000 gets 0xe0000 free
  // bytes.
  const uintptr_t freeUntil =
      regions->hasNext ? regions->next.start : regions->top;
  if (freeUntil <= address) return false;
  *answer = RegionAnswer{freeUntil - address, true};
  return true;
}
