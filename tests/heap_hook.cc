// heap_hook.cc: the calloc that a test can make fail.
#include "tests/heap_hook.h"

#include <cstddef>

HeapHook &heapHook() {
  static HeapHook hook;
  return hook;
}

extern "C" void *__real_calloc(size_t count, size_t size);

extern "C" void *__wrap_calloc(size_t count, size_t size) {
  HeapHook &hook = heapHook();
  ++hook.callocCalls;
  return hook.failCalloc ? nullptr : __real_calloc(count, size);
}
