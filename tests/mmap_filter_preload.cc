// mmap_filter_preload.cc: preloaded into a program, refuses every mmap
// call that carries MAP_FIXED_NOREPLACE with EPERM, as a container
// runtime's seccomp filter that does not know the flag does, before the
// program's own code runs; with TARQUELLON_REFUSE_MINCORE set, every
// mincore call too. Where no filter can be installed it says why on
// standard error and ends the program with status 77, for the test to skip.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "survey/user_space_top_linux.h"
#include "tests/mmap_filter_linux.h"

namespace {

char ownByte;

__attribute__((constructor)) void installFilter() {
  MmapRefusal refusal{EPERM, 0, 0};
  if (std::getenv("TARQUELLON_REFUSE_MINCORE") != nullptr) {
    refusal.mincoreError = EPERM;
  }
  if (const char *whyNot = refuseMmap(refusal)) {
    std::fprintf(stderr, "mmap filter: %s\n", whyNot);
    _exit(77);
  }
  // A filter that let the flag through would leave the test passing
  // without testing anything.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  void *own = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&ownByte) &
                                       ~(page - 1));
  if (mmap(own, page, PROT_NONE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1,
           0) != MAP_FAILED ||
      errno != EPERM) {
    std::fprintf(stderr, "mmap filter: MAP_FIXED_NOREPLACE is not refused\n");
    _exit(1);
  }
}

}  // namespace
