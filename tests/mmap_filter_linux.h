// mmap_filter_linux.h: a seccomp filter that refuses mmap calls, as
// container runtimes and sandboxes install one, for the tests of the
// survey's probes and for the program run under one.
#ifndef TARQUELLON_TESTS_MMAP_FILTER_LINUX_H_
#define TARQUELLON_TESTS_MMAP_FILTER_LINUX_H_

#include <cstdint>

// Which mmap calls the filter refuses, each with its errno (0: none).
struct MmapRefusal {
  // Calls that carry MAP_FIXED_NOREPLACE of more than longerThan bytes.
  int noReplaceError;
  // Every other mmap call.
  int otherError;
  // 0 refuses MAP_FIXED_NOREPLACE of any length; more lets the calls of a
  // page or so through, so that the flag answers at first and the
  // refusal comes in the middle of a search.
  uint32_t longerThan;
  // Every mincore call.
  int mincoreError = 0;
};

// Installs the filter in this process and in every child it makes from
// now on, for good. Answers null where it is installed, else why not (a
// static text): qemu-user refuses to pass a filter on to its host, and a
// sandbox may refuse prctl. The filter looks at the architecture's own
// mmap call (mmap2 on i386) and at mincore, and lets every other call
// through.
const char *refuseMmap(const MmapRefusal &refusal);

#endif  // TARQUELLON_TESTS_MMAP_FILTER_LINUX_H_
