// guarded_bytes_test_util_linux.cc: guarded bytes from mmap and mprotect.
#include <sys/mman.h>
#include <unistd.h>

#include "survey/guarded_bytes_test_util.h"

// Rounds the size up to whole pages, maps one page more, and takes all access from that last page.
size_t guardPageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

void *mapWithGuardPage(size_t size, size_t *mappingSize) {
  // With 4096-byte pages, 10 bytes make a mapping of 8192, and 0 bytes the guard page alone.
  const size_t page = guardPageSize();
  *mappingSize = (size + page - 1) / page * page + page;
  void *mapping = mmap(nullptr, *mappingSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  mprotect(static_cast<char *>(mapping) + *mappingSize - page, page, PROT_NONE);
  return mapping;
}

void unmapWithGuardPage(void *mapping, size_t mappingSize) {
  munmap(mapping, mappingSize);
}
