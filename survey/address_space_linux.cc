// address_space_linux.cc: the report's bounds and regions on Linux, from
// vm.mmap_min_addr, the kernel's own top and /proc/self/maps.
#include "survey/address_space_linux.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "survey/address_space.h"
#include "survey/maps_reader.h"
#include "survey/maps_regions.h"
#include "survey/nearer_limits_linux.h"
#include "survey/proc_files_linux.h"
#include "survey/region_walk.h"
#include "survey/user_space_top_linux.h"

namespace {

// The buffer through which /proc/self/maps is read: static, so the report
// takes nothing from the heap and little from the caller's stack. Large
// reads let the kernel fill many lines per call.
constexpr size_t kMapsBufferSize = 64 * 1024;
char mapsBuffer[kMapsBufferSize];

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

// The end of the highest mapping below cap that the maps text at path
// lists (clipped to cap), or 0 where none can be read: a page in use lies
// below the process's top.
uintptr_t highestMappedEnd(const char *path, uintptr_t cap) {
  KeptReading reading{-1, 0};
  if (!startKeptReading(path, &reading)) return 0;
  MapsReader reader;
  mapsReaderInit(&reader, MapsSource{&reading, readKept}, mapsBuffer,
                 kMapsBufferSize);
  uintptr_t highest = 0;
  Mapping mapping{0, 0};
  while (mapsReaderNext(&reader, &mapping) == MapsStatus::mapping &&
         mapping.start < cap) {
    highest = mapping.end < cap ? mapping.end : cap;
  }
  endKeptReading(&reading);
  return highest;
}

}  // namespace

uintptr_t lowestMappableAddress(const char *minAddrPath, uintptr_t page) {
  uintmax_t lowest = 0;  // where the file is missing or holds no number
  readDecimalFile(minAddrPath, &lowest);
  const uintptr_t lastPage = UINTPTR_MAX & ~(page - 1);
  if (lowest > lastPage)
    return lastPage;  // wider than a pointer, or rounds past it
  const uintptr_t rounded =
      (static_cast<uintptr_t>(lowest) + page - 1) & ~(page - 1);
  return rounded < page ? page : rounded;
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
  KeptReading reading{-1, 0};
  if (!startKeptReading(path, &reading)) {
    char why[kSurveyMessageSize];
    std::snprintf(why, sizeof why, "cannot open %s: %s", path,
                  std::strerror(errno));
    return reportNoRegions(lowest, why, notes);
  }
  const bool whole = reportFromMaps(MapsSource{&reading, readKept}, path,
                                    lowest, top, notes, limits);
  endKeptReading(&reading);
  return whole;
}

uintptr_t walkTop(const AskedTop &asked, const char *mapsPath) {
  if (asked.top != 0) return asked.top;
  const uintptr_t mapped = highestMappedEnd(mapsPath, kUserSpaceCap);
  return asked.vouched > mapped ? asked.vouched : mapped;
}

bool reportProcessSpace(long pageSize, SurveyNotes *notes,
                        const LimitFiles &limitFiles, KnownTop *known) {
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
  // mappings, if any, are not in them. Where the kernel cannot be asked,
  // the walk goes up to the highest page known to lie below the top (one
  // the probes found, or the end of the highest mapping) and stops short
  // there, saying why: the process's limit may lie anywhere above it.
  static KnownTop processTop;
  const AskedTop asked =
      knownUserSpaceTop(page, known != nullptr ? known : &processTop);
  const uintptr_t top = walkTop(asked, "/proc/self/maps");
  MappingLimits limits = kNoMappingLimits;
  const bool whole =
      reportFromMapsFile("/proc/self/maps", lowest, top, notes, &limits);
  if (!whole) return false;
  if (asked.top == 0) {
    char why[kSurveyMessageSize];
    describeUnaskedTop(asked, why, sizeof why);
    return stopReportShort(top, why, notes);
  }
  readMappingLimits(limitFiles, &limits);
  describeNearerLimits(limits, notes->largestListed, notes);
  return true;
}

bool addressSpaceCheck(SurveyNotes *notes) {
  return reportProcessSpace(sysconf(_SC_PAGESIZE), notes);
}
