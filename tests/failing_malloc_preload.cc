// failing_malloc_preload.cc: preloaded into a program, makes malloc, calloc
// and realloc fail from their Nth call on (TARQUELLON_FAIL_MALLOC_FROM=N,
// counted from 0); with TARQUELLON_COUNT_MALLOC set it writes at exit how
// many calls there were. glibc's own entry points do the work.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}

namespace {

long failFrom = -1;
long calls = 0;

bool fails() {
  if (failFrom < 0) {
    const char *from = std::getenv("TARQUELLON_FAIL_MALLOC_FROM");
    failFrom = from == nullptr ? LONG_MAX : std::atol(from);
  }
  if (calls++ < failFrom) return false;
  errno = ENOMEM;
  return true;
}

struct TellCount {
  ~TellCount() {
    if (std::getenv("TARQUELLON_COUNT_MALLOC") != nullptr) {
      std::fprintf(stderr, "allocations: %ld\n", calls);
    }
  }
} tellCount;

}  // namespace

extern "C" {

void *malloc(size_t size) { return fails() ? nullptr : __libc_malloc(size); }

void *calloc(size_t count, size_t size) {
  return fails() ? nullptr : __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  return fails() ? nullptr : __libc_realloc(block, size);
}

}  // extern "C"
