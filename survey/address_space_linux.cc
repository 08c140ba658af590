// address_space_linux.cc: the report's bounds and regions on Linux, from
// vm.mmap_min_addr, the kernel's own top and /proc/self/maps.
#include "survey/address_space_linux.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "survey/address_space.h"
#include "survey/maps_regions.h"
#include "survey/region_walk.h"
#include "survey/report_words.h"

namespace {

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

// The decimal number at the front of the file at path, saturating at
// UINTMAX_MAX; false, with *value as it was, where the file is missing or
// holds no digit there.
bool readDecimal(const char *path, uintmax_t *value) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[32];
  const long got = readFd(&fd, text, sizeof text);
  close(fd);
  uintmax_t number = 0;
  long i = 0;
  for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<uintmax_t>(text[i] - '0');
    number =
        number > (UINTMAX_MAX - digit) / 10 ? UINTMAX_MAX : number * 10 + digit;
  }
  if (i == 0) return false;
  *value = number;
  return true;
}

double mebibytes(uintmax_t bytes) {
  return static_cast<double>(bytes) * kBytesToMebibytes;
}

// The regions of one report, and the name of their maps text.
struct MapsSpace {
  const char *name;
  MapsRegions regions;
};

bool mapsSpaceRegionAt(void *context, uintptr_t address, RegionAnswer *answer) {
  return mapsRegionAt(&static_cast<MapsSpace *>(context)->regions, address,
                      answer);
}

void describeMapsSpace(void *context, char *text, size_t size) {
  const auto *space = static_cast<const MapsSpace *>(context);
  if (mapsListedNone(space->regions)) {
    std::snprintf(text, size, "%s lists no mapping", space->name);
  } else {
    mapsFaultText(space->regions.reader, space->name, text, size);
  }
}

}  // namespace

uintptr_t lowestMappableAddress(const char *minAddrPath, uintptr_t page) {
  uintmax_t lowest = 0;  // where the file is missing or holds no number
  readDecimal(minAddrPath, &lowest);
  const uintptr_t lastPage = UINTPTR_MAX & ~(page - 1);
  if (lowest > lastPage)
    return lastPage;  // wider than a pointer, or rounds past it
  const uintptr_t rounded =
      (static_cast<uintptr_t>(lowest) + page - 1) & ~(page - 1);
  return rounded < page ? page : rounded;
}

void describeNearerLimits(const MappingLimits &limits, uintptr_t largestFree,
                          char *text, size_t size) {
  char addressSpace[kSurveyMessageSize / 2] = "";
  if (limits.addressSpaceLimit != UINTMAX_MAX) {
    const uintmax_t left = limits.addressSpaceLimit > limits.mappedBytes
                               ? limits.addressSpaceLimit - limits.mappedBytes
                               : 0;
    if (left < largestFree) {
      std::snprintf(addressSpace, sizeof addressSpace, kRoomLimitFormat,
                    "address-space", "RLIMIT_AS",
                    mebibytes(limits.addressSpaceLimit), mebibytes(left),
                    mebibytes(largestFree));
    }
  }
  char mappings[kSurveyMessageSize / 2] = "";
  if (limits.maxMappings != UINTMAX_MAX) {
    const uintmax_t left = limits.mappings < limits.maxMappings
                               ? limits.maxMappings - limits.mappings
                               : 0;
    if (left <= limits.maxMappings / 16) {
      std::snprintf(mappings, sizeof mappings, kMappingLimitFormat,
                    limits.mappings, limits.maxMappings, "vm.max_map_count",
                    left);
    }
  }
  const char *between =
      addressSpace[0] != '\0' && mappings[0] != '\0' ? kLimitsJoin : "";
  std::snprintf(text, size, "%s%s%s", addressSpace, between, mappings);
}

bool reportFromMaps(MapsSource source, const char *name, uintptr_t lowest,
                    uintptr_t top, SurveyNotes *notes, MappingLimits *limits) {
  MapsSpace space{name, {}};
  mapsRegionsInit(&space.regions, source, mapsBuffer, kMapsBufferSize, top);
  const RegionSource regions{lowest, top, &space, mapsSpaceRegionAt,
                             describeMapsSpace};
  const bool whole = reportFreeRegions(regions, notes);
  if (limits != nullptr) {
    limits->mappedBytes = space.regions.mappedBytes;
    limits->mappings = space.regions.mappings;
  }
  return whole;
}

bool reportFromMapsFile(const char *path, uintptr_t lowest, uintptr_t top,
                        SurveyNotes *notes, MappingLimits *limits) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    char why[kSurveyMessageSize];
    std::snprintf(why, sizeof why, "cannot open %s: %s", path,
                  std::strerror(errno));
    return reportNoRegions(lowest, why, notes);
  }
  const bool whole =
      reportFromMaps(MapsSource{&fd, readFd}, path, lowest, top, notes, limits);
  close(fd);
  return whole;
}

bool reportProcessSpace(long pageSize, SurveyNotes *notes,
                        const char *maxMapCountPath) {
  if (pageSize <= 0 || (pageSize & (pageSize - 1)) != 0) {
    char why[kSurveyMessageSize];
    std::snprintf(why, sizeof why,
                  "cannot tell the page size: sysconf(_SC_PAGESIZE) answered "
                  "%ld",
                  pageSize);
    return reportNoRegions(0, why, notes);
  }
  const auto page = static_cast<uintptr_t>(pageSize);
  const uintptr_t lowest =
      lowestMappableAddress("/proc/sys/vm/mmap_min_addr", page);
  // Asked before the maps are read, so that the probe's own passing
  // mappings, if any, are not in them.
  const uintptr_t top = userSpaceTop(page);
  MappingLimits limits{UINTMAX_MAX, 0, UINTMAX_MAX, 0};
  const bool whole =
      reportFromMapsFile("/proc/self/maps", lowest, top, notes, &limits);
  if (!whole) return false;
  rlimit addressSpace{};
  if (getrlimit(RLIMIT_AS, &addressSpace) == 0 &&
      addressSpace.rlim_cur != RLIM_INFINITY) {
    limits.addressSpaceLimit = addressSpace.rlim_cur;
  }
  readDecimal(maxMapCountPath, &limits.maxMappings);  // else no limit known
  describeNearerLimits(limits, notes->largestListed, notes->nearerLimit,
                       sizeof notes->nearerLimit);
  return true;
}

bool addressSpaceCheck(SurveyNotes *notes) {
  return reportProcessSpace(sysconf(_SC_PAGESIZE), notes);
}
