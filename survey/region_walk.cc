// region_walk.cc: walks the address space upward and prints the free regions.
#include "survey/region_walk.h"

#include <cstdio>

namespace {

// 2^-20: multiplying by it divides a byte count by 1,048,576 exactly.
constexpr double kBytesToMebibytes = 9.5367431640625e-07;

// Where unsigned long is as wide as a pointer the line is printed with it,
// as "0x%08lX". On 64-bit Windows unsigned long is 32 bits wide and would
// cut every address above 4 GiB, so there the pointer-wide unsigned long
// long is printed in the same form.
constexpr bool kUnsignedLongHoldsAddresses =
    sizeof(unsigned long) >= sizeof(uintptr_t);

void printFreeRegion(uintptr_t start, uintptr_t size) {
  const double mebibytes = static_cast<double>(size) * kBytesToMebibytes;
  if constexpr (kUnsignedLongHoldsAddresses) {
    std::printf("  %.3fMb available from 0x%08lX to 0x%08lX\n", mebibytes,
                static_cast<unsigned long>(start),
                static_cast<unsigned long>(start + size));
  } else {
    std::printf("  %.3fMb available from 0x%08llX to 0x%08llX\n", mebibytes,
                static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(start + size));
  }
}

}  // namespace

void reportFreeRegions(const AddressSpace &space) {
  std::printf("Checking for free address space...\n");
  uintptr_t cursor = space.lowest;
  while (cursor < space.highest) {
    RegionAnswer region{};
    if (!space.regionAt(space.context, cursor, &region) || region.size == 0) {
      break;
    }
    const uintptr_t next = cursor + region.size;
    if (next < cursor) {
      break;  // the answer runs past the top of the address type
    }
    if (region.isFree && region.size > kListedRegionThreshold) {
      printFreeRegion(cursor, region.size);
    }
    cursor = next;
  }
  std::printf("End of address space check\n");
}
