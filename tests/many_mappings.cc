// many_mappings.cc: mappings made with mmap and then split by mprotect or
// munmap.
#include "tests/many_mappings.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kSparseGap = 17 * 1024 * 1024;
// Sparse mappings are reserved this many at a time: a 32-bit process may
// have no single free range for a hundred of them (its libraries lie where
// address-space layout randomisation put them), but has room for a few
// ranges of 32.
constexpr size_t kSparseChunk = 32;

}  // namespace

ManyMappings::ManyMappings(size_t count, Layout layout) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t stride = layout == dense ? page : page + kSparseGap;
  const size_t chunk = layout == dense ? count : kSparseChunk;
  for (size_t made = 0; made < count;) {
    const size_t here = count - made < chunk ? count - made : chunk;
    const size_t size = here * stride;
    void *base = mmap(nullptr, size, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
      release();
      return;
    }
    chunks_.push_back({base, size});
    auto *bytes = static_cast<char *>(base);
    for (size_t i = 0; i < here; ++i) {
      char *at = bytes + i * stride;
      const bool failed =
          layout == dense ? (i % 2 == 1 && mprotect(at, page, PROT_READ) != 0)
                          : munmap(at + page, kSparseGap) != 0;
      if (failed) {
        release();
        return;
      }
    }
    made += here;
  }
}

ManyMappings::~ManyMappings() { release(); }

void ManyMappings::release() {
  for (const Chunk &chunk : chunks_) munmap(chunk.base, chunk.size);
  chunks_.clear();
}
