// address_space_linux.cc: the report's bounds and regions on Linux, from
// vm.mmap_min_addr and /proc/self/maps.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "survey/maps_regions.h"
#include "survey/region_walk.h"
#include "survey/survey.h"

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
  if (fd < 0) return -1;
  for (;;) {
    const ssize_t got = read(fd, into, capacity);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

// The lowest address a process may map: vm.mmap_min_addr rounded up to a
// page, and at least one page, since page 0 is never mapped.
uintptr_t lowestMappableAddress() {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t lowest = 0;
  const int fd = open("/proc/sys/vm/mmap_min_addr", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[32];
    int descriptor = fd;
    const long got = readFd(&descriptor, text, sizeof text);
    for (long i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (lowest > (UINTPTR_MAX - 9) / 10) break;
      lowest = lowest * 10 + static_cast<uintptr_t>(text[i] - '0');
    }
    close(fd);
  }
  lowest = (lowest + page - 1) / page * page;
  return lowest < page ? page : lowest;
}

}  // namespace

void addressSpaceCheck() {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  MapsRegions regions{};
  mapsRegionsInit(&regions, MapsSource{&fd, readFd}, mapsBuffer,
                  kMapsBufferSize, kUserSpaceEnd);
  const AddressSpace space{lowestMappableAddress(), kUserSpaceEnd - 1, &regions,
                           mapsRegionAt};
  reportFreeRegions(space);
  if (fd >= 0) close(fd);
}
