// maps_regions.h: answers region queries from a maps file read once, upward.
#ifndef TARQUELLON_SURVEY_MAPS_REGIONS_H_
#define TARQUELLON_SURVEY_MAPS_REGIONS_H_

#include <cstdint>

#include "survey/maps_reader.h"
#include "survey/region_walk.h"

// The regions of an address space whose user part ends just before top:
// a mapping is a region that is not free, the gap before the next mapping
// (or before top, after the last one) is a free one. Mappings at or above
// top, such as x86_64's [vsyscall] page, are not part of it. Text that
// lists no mapping below top answers nothing: every process has mappings
// of its own, so that text is not its maps.
struct MapsRegions {
  MapsReader reader;
  uintptr_t top;
  Mapping next;
  bool hasNext;
  bool mapsEnded;
  // The mappings read below top so far, and the bytes they span.
  uintmax_t mappings;
  uintmax_t mappedBytes;
};

// Whether the maps text ended, or reached top, without a mapping below top:
// then no region is answered.
inline bool mapsListedNone(const MapsRegions &regions) {
  return regions.mapsEnded && regions.mappings == 0;
}

void mapsRegionsInit(MapsRegions *regions, MapsSource source, char *buffer,
                     size_t capacity, uintptr_t top);

// RegionSource::regionAt over a MapsRegions: each call reads on from where
// the last one stopped, so addresses must rise. False where the maps text
// failed or the address lies at or above top.
bool mapsRegionAt(void *regions, uintptr_t address, RegionAnswer *answer);

#endif  // TARQUELLON_SURVEY_MAPS_REGIONS_H_
