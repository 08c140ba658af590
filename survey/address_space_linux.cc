// address_space_linux.cc: the report's bounds and regions on Linux, from
// vm.mmap_min_addr and /proc/self/maps.
#include "survey/address_space_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "survey/address_space.h"
#include "survey/maps_regions.h"
#include "survey/region_walk.h"

namespace {

// The first byte past the user address space in which mmap places mappings
// when not asked for a higher address. On x86_64 that is the 47-bit window
// less its last page (TASK_SIZE_MAX): even with 5-level paging the kernel
// maps above it only on request. A 32-bit x86 process on a 64-bit kernel
// may map up to IA32_PAGE_OFFSET. arm64 maps 48 bits by default.
#if defined(__x86_64__) && defined(__LP64__)
constexpr uintptr_t kUserSpaceEnd = 0x7ffffffff000;
#elif defined(__i386__)
constexpr uintptr_t kUserSpaceEnd = 0xffffe000;
#elif defined(__aarch64__) && defined(__LP64__)
constexpr uintptr_t kUserSpaceEnd = 0x1000000000000;
#else
#error "the top of the user address space is not known for this architecture"
#endif

// The buffer through which /proc/self/maps is read: static, so the report
// takes nothing from the heap and little from the caller's stack. Large
// reads let the kernel fill many lines per call.
constexpr size_t kMapsBufferSize = 64 * 1024;
char mapsBuffer[kMapsBufferSize];

long readFd(void *context, char *into, size_t capacity) {
  const int fd = *static_cast<int *>(context);
  for (;;) {
    const ssize_t got = read(fd, into, capacity);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

// The regions of one report, or why there are none: what failed before the
// maps text could be read.
struct MapsSpace {
  const char *name;
  MapsRegions regions;
  char unready[256];
};

bool mapsSpaceRegionAt(void *context, uintptr_t address, RegionAnswer *answer) {
  auto *space = static_cast<MapsSpace *>(context);
  return space->unready[0] == '\0' &&
         mapsRegionAt(&space->regions, address, answer);
}

void describeMapsSpace(void *context, char *text, size_t size) {
  const auto *space = static_cast<const MapsSpace *>(context);
  if (space->unready[0] != '\0') {
    std::snprintf(text, size, "%s", space->unready);
  } else {
    mapsFaultText(space->regions.reader, space->name, text, size);
  }
}

// Walks space (whose regions are set up, or unready says why not).
bool report(MapsSpace *space, uintptr_t lowest, uintptr_t top,
            SurveyFault *fault) {
  const AddressSpace walk{lowest, top - 1, space, mapsSpaceRegionAt,
                          describeMapsSpace};
  return reportFreeRegions(walk, fault);
}

}  // namespace

uintptr_t lowestMappableAddress(const char *minAddrPath, uintptr_t page) {
  uintptr_t lowest = 0;
  int fd = open(minAddrPath, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[32];
    const long got = readFd(&fd, text, sizeof text);
    for (long i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (lowest > (UINTPTR_MAX - 9) / 10) break;
      lowest = lowest * 10 + static_cast<uintptr_t>(text[i] - '0');
    }
    close(fd);
  }
  lowest = (lowest + page - 1) / page * page;
  return lowest < page ? page : lowest;
}

bool reportFromMaps(MapsSource source, const char *name, uintptr_t lowest,
                    uintptr_t top, SurveyFault *fault) {
  MapsSpace space{name, {}, ""};
  mapsRegionsInit(&space.regions, source, mapsBuffer, kMapsBufferSize, top);
  return report(&space, lowest, top, fault);
}

bool reportFromMapsFile(const char *path, uintptr_t lowest, uintptr_t top,
                        SurveyFault *fault) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    MapsSpace space{path, {}, ""};
    std::snprintf(space.unready, sizeof space.unready, "cannot open %s: %s",
                  path, std::strerror(errno));
    return report(&space, lowest, top, fault);
  }
  const bool whole =
      reportFromMaps(MapsSource{&fd, readFd}, path, lowest, top, fault);
  close(fd);
  return whole;
}

bool reportProcessSpace(long pageSize, SurveyFault *fault) {
  if (pageSize <= 0 || (pageSize & (pageSize - 1)) != 0) {
    MapsSpace space{"", {}, ""};
    std::snprintf(space.unready, sizeof space.unready,
                  "cannot tell the page size: sysconf(_SC_PAGESIZE) answered "
                  "%ld",
                  pageSize);
    return report(&space, 0, kUserSpaceEnd, fault);
  }
  const uintptr_t lowest = lowestMappableAddress(
      "/proc/sys/vm/mmap_min_addr", static_cast<uintptr_t>(pageSize));
  return reportFromMapsFile("/proc/self/maps", lowest, kUserSpaceEnd, fault);
}

bool addressSpaceCheck(SurveyFault *fault) {
  return reportProcessSpace(sysconf(_SC_PAGESIZE), fault);
}
