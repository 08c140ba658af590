// heap_hook.h: the test binary's one hook on the heap, with two controls:
// fail calloc, and count every allocation in the process.
#ifndef TARQUELLON_TESTS_HEAP_HOOK_H_
#define TARQUELLON_TESTS_HEAP_HOOK_H_

struct HeapHook {
  // The test binary is linked with --wrap=calloc: every calloc made by code
  // linked into it (the module among it) comes here first, and fails while
  // failCalloc is set. callocCalls counts them.
  bool failCalloc = false;
  int callocCalls = 0;
  // On Linux, where glibc lets a program interpose malloc, calloc and
  // realloc (heap_hook_linux.cc; not under the sanitizers, which bring an
  // allocator of their own), every allocation made by any code in the
  // process, the C library's own included, while counting is set.
  bool counting = false;
  int allocations = 0;
};

HeapHook &heapHook();

#endif  // TARQUELLON_TESTS_HEAP_HOOK_H_
