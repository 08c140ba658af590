// address_space_windows.cc: the report's bounds and regions on Windows, from
// GetSystemInfo and VirtualQuery.
#include <windows.h>

#include <cstdint>

#include "survey/region_walk.h"
#include "survey/survey.h"

namespace {

bool virtualQueryRegionAt(void * /*context*/, uintptr_t address,
                          RegionAnswer *answer) {
  // The call's own result is not looked at: where it fails it leaves the
  // zeroed record as it is, and a region of size zero ends the walk.
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info);
  *answer = RegionAnswer{static_cast<uintptr_t>(info.RegionSize),
                         info.State == MEM_FREE};
  return true;
}

}  // namespace

void addressSpaceCheck() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const AddressSpace space{
      reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress),
      reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress), nullptr,
      virtualQueryRegionAt};
  reportFreeRegions(space);
}
