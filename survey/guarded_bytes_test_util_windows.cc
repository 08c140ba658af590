// guarded_bytes_test_util_windows.cc: guarded bytes from VirtualAlloc: the last
// page of the reservation is never committed.
#include <windows.h>

#include "survey/guarded_bytes_test_util.h"

// Reserves the data pages and one more, commits only the data pages, and gives everything back in
// one call.
size_t guardPageSize() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwPageSize;
}

void *mapWithGuardPage(size_t size, size_t *mappingSize) {
  const size_t page = guardPageSize();
  const size_t dataSize = (size + page - 1) / page * page;
  *mappingSize = dataSize + page;
  void *mapping =
      VirtualAlloc(nullptr, *mappingSize, MEM_RESERVE, PAGE_NOACCESS);
  if (mapping == nullptr) return nullptr;
  // A commit of 0 bytes would fail, so an empty request keeps just its reserved page.
  if (dataSize != 0 &&
      VirtualAlloc(mapping, dataSize, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(mapping, 0, MEM_RELEASE);
    return nullptr;
  }
  return mapping;
}

void unmapWithGuardPage(void *mapping, size_t /*mappingSize*/) {
  // MEM_RELEASE demands a size of 0 and frees the whole reservation.
  VirtualFree(mapping, 0, MEM_RELEASE);
}
