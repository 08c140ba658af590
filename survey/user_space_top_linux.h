// user_space_top_linux.h: the top of this process's user address space as
// the Linux kernel has it, and the window that a report grants at most.
#ifndef TARQUELLON_SURVEY_USER_SPACE_TOP_LINUX_H_
#define TARQUELLON_SURVEY_USER_SPACE_TOP_LINUX_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "survey/user_space_top.h"

// Linux 4.17's flag, with its value on every architecture, where the C
// library's headers are older.
#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

// The most of the user address space that a report grants: the window in
// which mmap places mappings when not asked for a higher address. On
// x86_64 that is the 47-bit window less its last page (TASK_SIZE_MAX of
// 4-level paging): with 5-level paging the kernel maps above it only on
// request. A 32-bit x86 process may map up to IA32_PAGE_OFFSET on a 64-bit
// kernel. arm64 maps 48 bits by default, even with 52-bit VA.
#if defined(__x86_64__) && defined(__LP64__)
constexpr uintptr_t kUserSpaceCap = 0x7ffffffff000;
#elif defined(__i386__)
constexpr uintptr_t kUserSpaceCap = 0xffffe000;
#elif defined(__aarch64__) && defined(__LP64__)
constexpr uintptr_t kUserSpaceCap = 0x1000000000000;
#else
#error "the user address space's window is not known for this architecture"
#endif

// How the kernel is asked for the top of the user space.
enum class TopProbeWay {
  // noReplace where the kernel answers it, else hint: where it does not
  // understand MAP_FIXED_NOREPLACE, refuses it (a sandbox's seccomp
  // filter), or answers it with an errno that is no answer.
  ask,
  // MAP_FIXED_NOREPLACE over a range that starts at a page of the
  // program's own (Linux 4.17 and later), alone.
  noReplace,
  // A hinted mmap of the page, and mincore where the page is in use, alone.
  hint,
};

// The top as the kernel answered it, or why it could not be asked.
struct AskedTop {
  // The first address past the range this process's mmap may use without
  // asking for higher addresses: kUserSpaceCap, or less where the kernel's
  // limit for the process is lower (a 32-bit kernel's split, setarch
  // --3gb, a 39- or 42-bit arm64 kernel, an emulator whose host maps
  // less). 0 where no way could ask.
  uintptr_t top;
  // The errno that kept MAP_FIXED_NOREPLACE from answering, or 0.
  int flagError;
  // The errno of the call that kept the hint from answering (a hinted mmap
  // that could not be made, or a mincore that answered neither "in use"
  // nor "not mapped"), or 0; and that call's name.
  int hintError;
  const char *hintCall;
  // Where top is 0, the first byte past the highest page that the probes
  // found below the top before one gave no answer: the most the report can
  // vouch for.
  uintptr_t vouched;
  // Where top is found, the way that found it: noReplace or hint.
  TopProbeWay way = TopProbeWay::ask;
};

// Asks the kernel for the top, the way given. Leaves no mapping behind and
// takes no heap memory.
AskedTop userSpaceTop(uintptr_t pageSize, TopProbeWay way = TopProbeWay::ask);

// A top found by one report, for the next. The kernel fixes a process's
// limit when it starts the program; a top below the window is still
// confirmed at each report, the way that found it, before it is trusted.
struct KnownTop {
  uintptr_t top = 0;  // 0: none found yet
  uintptr_t pageSize = 0;
  TopProbeWay way = TopProbeWay::ask;
};

// known's top where it is the whole window (kUserSpaceCap), or where it
// still holds (topStillHolds: two questions); else the top asked anew,
// which known keeps where it is found.
AskedTop knownUserSpaceTop(uintptr_t pageSize, KnownTop *known);

// Writes into text (size bytes, NUL-terminated) why the top of asked could
// not be had: the call that failed and the system's reason.
void describeUnaskedTop(const AskedTop &asked, char *text, size_t size);

// Whether the page at address lies below that top, as a kernel before 4.17
// is asked: a hinted mmap of the page, and mincore for pages in use,
// among them a stack's just above, whose guard gap refuses the hint. Only
// mincore's ENOMEM means "not mapped"; where a call gives no answer (no
// hinted mmap can be made, mincore is refused) the answer is unknown.
PageFit pageFitsByHint(uintptr_t address, uintptr_t pageSize);

#endif  // TARQUELLON_SURVEY_USER_SPACE_TOP_LINUX_H_
