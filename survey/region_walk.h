// region_walk.h: the report's walk, written once over the queries a platform
// (or a test) answers.
#ifndef TARQUELLON_SURVEY_REGION_WALK_H_
#define TARQUELLON_SURVEY_REGION_WALK_H_

#include <cstdint>

// What the platform says of the region that begins at the address asked
// about: the size of the run of pages there whose attributes are all alike,
// and whether that run is free (neither reserved nor committed).
struct RegionAnswer {
  uintptr_t size;
  bool isFree;
};

// The address space as one report sees it. The bounds are taken once per
// report; regionAt is asked with rising addresses, each the base of the
// region it asks about, and answers false when no answer can be had.
struct AddressSpace {
  uintptr_t lowest;
  uintptr_t highest;
  void *context;
  bool (*regionAt)(void *context, uintptr_t address, RegionAnswer *answer);
};

// Free regions strictly larger than this are listed.
constexpr uintptr_t kListedRegionThreshold = 0x1000000;

// Prints the report over space. The walk ends early, after the closing line
// is printed all the same, where a region cannot be had, where its size is
// zero, and where its end would wrap past the top of the address type.
void reportFreeRegions(const AddressSpace &space);

#endif  // TARQUELLON_SURVEY_REGION_WALK_H_
