// address_space_windows.h: the pieces of the Windows survey, for its tests.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_WINDOWS_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_WINDOWS_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "survey/region_walk.h"

// What the last VirtualQuery that failed left in GetLastError.
struct VirtualQueryContext {
  DWORD lastError;
};

// RegionSource::regionAt from VirtualQuery: false where it answers 0.
bool virtualQueryRegionAt(void *context, uintptr_t address,
                          RegionAnswer *answer);
// RegionSource::describeNoAnswer: the system's text for lastError.
void describeVirtualQueryFault(void *context, char *text, size_t size);

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_WINDOWS_H_
