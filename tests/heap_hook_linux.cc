// heap_hook_linux.cc: this binary's malloc, calloc and realloc stand in for
// the C library's and count the calls while a test asks them to.
#include <cstddef>

#include "tests/heap_hook.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}

namespace {
void countAllocation() {
  HeapHook &hook = heapHook();
  if (hook.counting) ++hook.allocations;
}
}  // namespace

extern "C" void *malloc(size_t size) {
  countAllocation();
  return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) {
  countAllocation();
  return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size) {
  countAllocation();
  return __libc_realloc(block, size);
}
