// many_mappings.cc: mappings made with one mmap and then split by mprotect
// or munmap.
#include "tests/many_mappings.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr size_t kSparseGap = 17 * 1024 * 1024;
}  // namespace

ManyMappings::ManyMappings(size_t count, Layout layout) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t stride = layout == dense ? page : page + kSparseGap;
  size_ = count * stride;
  void *base = mmap(nullptr, size_, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return;
  base_ = base;
  auto *bytes = static_cast<char *>(base);
  for (size_t i = 0; i < count; ++i) {
    char *at = bytes + i * stride;
    const bool failed = layout == dense
                            ? (i % 2 == 1 && mprotect(at, page, PROT_READ) != 0)
                            : munmap(at + page, kSparseGap) != 0;
    if (failed) {
      munmap(base_, size_);
      base_ = nullptr;
      return;
    }
  }
}

ManyMappings::~ManyMappings() {
  if (base_ != nullptr) munmap(base_, size_);
}
