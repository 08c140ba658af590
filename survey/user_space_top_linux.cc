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
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "survey/user_space_top.h"

namespace {

// A byte of the program's own data: its page is mapped, and lies below any
// top the process can have.
char anchorByte;

struct Probe {
  uintptr_t anchor;  // the page of anchorByte
  uintptr_t pageSize;
  int error;         // the errno of the call that gave no answer, or 0
  const char *call;  // that call's name
};

PageFit noAnswer(Probe *probe, const char *call) {
  probe->error = errno;
  probe->call = call;
  return PageFit::unknown;
}

void *mapProbe(uintptr_t address, uintptr_t size, int flags) {
  return mmap(reinterpret_cast<void *>(address), size, PROT_NONE,
              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | flags, -1, 0);
}

// MAP_FIXED_NOREPLACE over the range from the anchor's page to the end of
// page. The kernel fails a range that ends past the process's limit with
// ENOMEM before it looks for mappings in the way (EEXIST), and the anchor's
// page is always in the way: the probe maps nothing, so neither RLIMIT_AS
// nor vm.max_map_count changes its answer. Any other errno is no answer: a
// seccomp filter may refuse some calls and let others through.
PageFit rangeFits(void *context, uintptr_t page) {
  auto *probe = static_cast<Probe *>(context);
  const uintptr_t size = page + probe->pageSize - probe->anchor;
  void *mapped = mapProbe(probe->anchor, size, MAP_FIXED_NOREPLACE);
  if (mapped != MAP_FAILED) {
    munmap(mapped, size);  // only where the flag was not understood after all
    return PageFit::beyond;
  }
  if (errno == EEXIST) return PageFit::below;
  if (errno == ENOMEM) return PageFit::beyond;
  return noAnswer(probe, "mmap with MAP_FIXED_NOREPLACE");
}

// The kernel refuses a hint inside the guard gap below a stack (256 pages
// unless stack_guard_gap says otherwise), though the page lies below the
// limit.
constexpr uintptr_t kStackGuardGapPages = 256;

// A hint: the kernel places the page there when it is free and below the
// limit. Where the page, or one of the guard gap's pages above it, is in
// use, it is below the limit too; mincore answers 0 for pages in use and
// ENOMEM for pages not mapped. A hint that cannot be mapped anywhere (a
// seccomp filter, RLIMIT_AS or vm.max_map_count reached) says nothing of
// the page, nor does a mincore that answers anything else (a filter's
// EPERM): a page taken for not mapped would put the top below it.
PageFit hintFits(void *context, uintptr_t page) {
  auto *probe = static_cast<Probe *>(context);
  void *mapped = mapProbe(page, probe->pageSize, 0);
  if (mapped == MAP_FAILED) return noAnswer(probe, "a hinted mmap");
  munmap(mapped, probe->pageSize);
  if (mapped == reinterpret_cast<void *>(page)) return PageFit::below;
  unsigned char resident = 0;
  for (uintptr_t above = 0; above <= kStackGuardGapPages; ++above) {
    const uintptr_t at = page + above * probe->pageSize;
    if (at < page) break;  // past the top of the address type
    if (mincore(reinterpret_cast<void *>(at), probe->pageSize, &resident) ==
        0) {
      return PageFit::below;
    }
    if (errno != ENOMEM) return noAnswer(probe, "mincore");
  }
  return PageFit::beyond;
}

// Whether this kernel answers MAP_FIXED_NOREPLACE: EEXIST for the anchor's
// page, which is in use. Kernels before 4.17 do not know the flag and take
// the address as a hint, and so does qemu-user 7: either places the page
// elsewhere. Any other errno leaves probe->error set: a seccomp filter's
// EPERM or ENOSYS (container runtimes and sandboxes refuse flags they do
// not know), or ENOMEM, which for one page below any limit means the
// process is at vm.max_map_count, not past the top.
bool flagAnswers(Probe *probe) {
  void *mapped = mapProbe(probe->anchor, probe->pageSize, MAP_FIXED_NOREPLACE);
  if (mapped != MAP_FAILED) {
    munmap(mapped, probe->pageSize);
    return false;
  }
  if (errno == EEXIST) return true;
  noAnswer(probe, "mmap with MAP_FIXED_NOREPLACE");
  return false;
}

uintptr_t searchWith(Probe *probe, PageFit (*fits)(void *, uintptr_t),
                     uintptr_t *vouched) {
  return searchUserSpaceTop(PageProbe{probe, fits}, probe->anchor,
                            kUserSpaceCap, probe->pageSize, vouched);
}

}  // namespace

PageFit pageFitsByHint(uintptr_t address, uintptr_t pageSize) {
  Probe probe{0, pageSize, 0, nullptr};
  return hintFits(&probe, address);
}

AskedTop userSpaceTop(uintptr_t pageSize, TopProbeWay way) {
  const uintptr_t anchor =
      reinterpret_cast<uintptr_t>(&anchorByte) & ~(pageSize - 1);
  AskedTop asked{0, 0, 0, nullptr, anchor + pageSize};
  uintptr_t vouched = 0;
  if (way != TopProbeWay::hint) {
    Probe flag{anchor, pageSize, 0, nullptr};
    if (way == TopProbeWay::noReplace || flagAnswers(&flag)) {
      asked.top = searchWith(&flag, rangeFits, &vouched);
      if (vouched > asked.vouched) asked.vouched = vouched;
      asked.way = TopProbeWay::noReplace;
    }
    asked.flagError = flag.error;
    if (asked.top != 0 || way == TopProbeWay::noReplace) return asked;
  }
  Probe hint{anchor, pageSize, 0, nullptr};
  asked.top = searchWith(&hint, hintFits, &vouched);
  if (vouched > asked.vouched) asked.vouched = vouched;
  asked.hintError = hint.error;
  asked.hintCall = hint.call;
  asked.way = TopProbeWay::hint;
  return asked;
}

AskedTop knownUserSpaceTop(uintptr_t pageSize, KnownTop *known) {
  const bool kept = known->top != 0 && known->pageSize == pageSize;
  // The whole window: the kernel fixed the process's limit when it started
  // the program, and mmap places nothing above the window unasked, so the
  // answer cannot change while the process runs.
  if (kept && known->top == kUserSpaceCap) {
    return AskedTop{known->top, 0, 0, nullptr, known->top, known->way};
  }
  if (kept) {
    const uintptr_t anchor =
        reinterpret_cast<uintptr_t>(&anchorByte) & ~(pageSize - 1);
    Probe probe{anchor, pageSize, 0, nullptr};
    const PageProbe asking{
        &probe, known->way == TopProbeWay::hint ? hintFits : rangeFits};
    if (topStillHolds(asking, known->top, kUserSpaceCap, pageSize)) {
      return AskedTop{known->top, 0, 0, nullptr, known->top, known->way};
    }
  }
  const AskedTop asked = userSpaceTop(pageSize);
  *known = KnownTop{asked.top, pageSize, asked.way};
  return asked;
}

void describeUnaskedTop(const AskedTop &asked, char *text, size_t size) {
  const char *const words = "cannot ask the kernel where the user space ends";
  const int flag = asked.flagError;
  const int hint = asked.hintError;
  const char *hintCall = asked.hintCall != nullptr ? asked.hintCall : "mmap";
  const bool hintByMmap = std::strcmp(hintCall, "a hinted mmap") == 0;
  if (flag != 0 && hint != 0 && (flag != hint || !hintByMmap)) {
    std::snprintf(text, size, "%s: mmap with MAP_FIXED_NOREPLACE: %s; %s: %s",
                  words, std::strerror(flag), hintCall, std::strerror(hint));
  } else if (hint != 0 && !hintByMmap) {
    std::snprintf(text, size, "%s: %s: %s", words, hintCall,
                  std::strerror(hint));
  } else {
    std::snprintf(text, size, "%s: mmap: %s", words,
                  std::strerror(hint != 0 ? hint : flag));
  }
}
