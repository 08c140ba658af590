// user_space_top_linux.cc: asks the Linux kernel where this process's user
// address space ends.
//
// The top is not a constant of the architecture: a 32-bit kernel splits at
// 3, 2 or 1 GiB, `setarch --3gb` lowers a 32-bit process's limit to 3 GiB
// on a 64-bit kernel, arm64 kernels are built for 39-, 42-, 47- or 48-bit
// spaces, and under qemu-user the guest maps only what its host can. So the
// kernel is asked, page probe by page probe, before the maps are read.
#include "survey/user_space_top_linux.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

#include "survey/user_space_top.h"

namespace {

// A byte of the program's own data: its page is mapped, and lies below any
// top the process can have.
char anchorByte;

struct Probe {
  uintptr_t anchor;  // the page of anchorByte
  uintptr_t pageSize;
};

void *mapProbe(uintptr_t address, uintptr_t size, int flags) {
  return mmap(reinterpret_cast<void *>(address), size, PROT_NONE,
              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | flags, -1, 0);
}

// MAP_FIXED_NOREPLACE over the range from the anchor's page to the end of
// page. The kernel fails a range that ends past the process's limit with
// ENOMEM before it looks for mappings in the way (EEXIST), and the anchor's
// page is always in the way: the probe maps nothing, so neither RLIMIT_AS
// nor vm.max_map_count changes its answer.
PageFit rangeFits(void *context, uintptr_t page) {
  const auto *probe = static_cast<const Probe *>(context);
  const uintptr_t size = page + probe->pageSize - probe->anchor;
  void *mapped = mapProbe(probe->anchor, size, MAP_FIXED_NOREPLACE);
  if (mapped == MAP_FAILED) {
    return errno == EEXIST ? PageFit::below : PageFit::beyond;
  }
  munmap(mapped, size);  // only where the flag was not understood after all
  return PageFit::beyond;
}

// The kernel refuses a hint inside the guard gap below a stack (256 pages
// unless stack_guard_gap says otherwise), though the page lies below the
// limit.
constexpr uintptr_t kStackGuardGapPages = 256;

// A hint: the kernel places the page there when it is free and below the
// limit. Where the page, or one of the guard gap's pages above it, is in
// use, it is below the limit too; mincore answers for pages in use only.
PageFit hintFits(void *context, uintptr_t page) {
  const auto *probe = static_cast<const Probe *>(context);
  void *mapped = mapProbe(page, probe->pageSize, 0);
  if (mapped != MAP_FAILED) munmap(mapped, probe->pageSize);
  if (mapped == reinterpret_cast<void *>(page)) return PageFit::below;
  unsigned char resident = 0;
  for (uintptr_t above = 0; above <= kStackGuardGapPages; ++above) {
    const uintptr_t at = page + above * probe->pageSize;
    if (at < page) break;  // past the top of the address type
    if (mincore(reinterpret_cast<void *>(at), probe->pageSize, &resident) ==
        0) {
      return PageFit::below;
    }
  }
  return PageFit::beyond;
}

// Kernels before 4.17 do not know MAP_FIXED_NOREPLACE and take the address
// as a hint; so does qemu-user 7. Either places the page elsewhere, where
// a kernel that knows the flag answers EEXIST for a page in use.
TopProbeWay wayOfThisKernel(const Probe &probe) {
  void *mapped = mapProbe(probe.anchor, probe.pageSize, MAP_FIXED_NOREPLACE);
  if (mapped == MAP_FAILED) {
    return errno == EEXIST ? TopProbeWay::noReplace : TopProbeWay::ask;
  }
  munmap(mapped, probe.pageSize);
  return TopProbeWay::hint;
}

}  // namespace

bool pageFitsByHint(uintptr_t address, uintptr_t pageSize) {
  Probe probe{0, pageSize};
  return hintFits(&probe, address) == PageFit::below;
}

uintptr_t userSpaceTop(uintptr_t pageSize, TopProbeWay way) {
  Probe probe{reinterpret_cast<uintptr_t>(&anchorByte) & ~(pageSize - 1),
              pageSize};
  if (way == TopProbeWay::ask) way = wayOfThisKernel(probe);
  // No answer at all (the process is already past vm.max_map_count): the
  // window, as a kernel of the default configuration has it.
  if (way == TopProbeWay::ask) return kUserSpaceCap;
  const PageProbe pages{&probe,
                        way == TopProbeWay::noReplace ? rangeFits : hintFits};
  return searchUserSpaceTop(pages, probe.anchor, kUserSpaceCap, pageSize);
}
