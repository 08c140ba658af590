// address_space_linux.h: the pieces of the Linux survey, for its tests.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "survey/address_space.h"
#include "survey/maps_reader.h"
#include "survey/nearer_limits_linux.h"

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
  // noReplace where the kernel understands MAP_FIXED_NOREPLACE, else hint.
  ask,
  // MAP_FIXED_NOREPLACE over a range that starts at a page of the
  // program's own (Linux 4.17 and later).
  noReplace,
  // A hinted mmap of the page, and mincore where the page is in use.
  hint,
};

// The first address past the range this process's mmap may use without
// asking for higher addresses: kUserSpaceCap, or less where the kernel's
// limit for the process is lower (a 32-bit kernel's split, setarch --3gb,
// a 39- or 42-bit arm64 kernel, an emulator whose host maps less). Leaves
// no mapping behind and takes no heap memory.
uintptr_t userSpaceTop(uintptr_t pageSize, TopProbeWay way = TopProbeWay::ask);

// Whether the page at address lies below that top, as a kernel before 4.17
// is asked: a hinted mmap of the page, and mincore for pages in use,
// among them a stack's just above, whose guard gap refuses the hint.
bool pageFitsByHint(uintptr_t address, uintptr_t pageSize);

// The lowest address a process may map, from the text of the file at
// minAddrPath (vm.mmap_min_addr): rounded up to a page, and at least one
// page, since page 0 is never mapped. A file that is missing or holds no
// number counts as 0. A number past the last page leaves the last page,
// above which nothing can be listed.
uintptr_t lowestMappableAddress(const char *minAddrPath, uintptr_t page);

// Prints the report of the space from lowest up to top, as the maps text in
// the file at path lists its mappings. limits, where not null, receives
// the mappings the text listed.
bool reportFromMapsFile(const char *path, uintptr_t lowest, uintptr_t top,
                        SurveyNotes *notes, MappingLimits *limits = nullptr);

// The same, over the maps text that source gives; name names it in the
// fault's message.
bool reportFromMaps(MapsSource source, const char *name, uintptr_t lowest,
                    uintptr_t top, SurveyNotes *notes,
                    MappingLimits *limits = nullptr);

// The report of this process's own space, given the page size that
// sysconf answers (addressSpaceCheck passes its answer) and the files that
// give the limits' figures. A page size that is not a power of two ends the
// report before its first region.
bool reportProcessSpace(long pageSize, SurveyNotes *notes,
                        const LimitFiles &limitFiles = kProcessLimitFiles);

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_
