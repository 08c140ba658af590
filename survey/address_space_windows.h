// address_space_windows.h: the pieces of the Windows survey, for its tests.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_WINDOWS_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_WINDOWS_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "survey/region_walk.h"
#include "survey/windows_limits.h"

// What the last VirtualQuery that failed left in GetLastError.
struct VirtualQueryContext {
  DWORD lastError;
};

// RegionSource::regionAt from VirtualQuery: false where it answers 0.
bool virtualQueryRegionAt(void *context, uintptr_t address,
                          RegionAnswer *answer);
// RegionSource::describeNoAnswer: the system's text for lastError.
void describeVirtualQueryFault(void *context, char *text, size_t size);

// Asks the system for the limits beside the address space: the commit
// left, this process's job object's memory limits, whether it runs under
// WOW64 and whether its program is large-address aware.
WindowsLimitAnswers askWindowsLimits();

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_WINDOWS_H_
