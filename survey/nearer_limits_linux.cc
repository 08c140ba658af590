// nearer_limits_linux.cc: RLIMIT_AS, RLIMIT_DATA and vm.max_map_count
// against what the process uses of each.
#include "survey/nearer_limits_linux.h"

#include <sys/resource.h>

#include <cstdio>

#include "survey/proc_files_linux.h"
#include "survey/report_words.h"

namespace {

double mebibytes(uintmax_t bytes) {
  return static_cast<double>(bytes) * kBytesToMebibytes;
}

uintmax_t softLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return UINTMAX_MAX;
  }
  return limit.rlim_cur;
}

uintmax_t leftOf(uintmax_t limit, uintmax_t used) {
  return limit > used ? limit - used : 0;
}

// Appends the line of a limit on bytes, where it leaves less than
// largestFree.
void tellRoomLimit(const char *what, const char *name, uintmax_t limit,
                   uintmax_t used, uintptr_t largestFree, SurveyNotes *notes,
                   size_t *lines) {
  if (limit == UINTMAX_MAX) return;
  const uintmax_t left = leftOf(limit, used);
  if (left >= largestFree) return;
  std::snprintf(notes->nearerLimits[(*lines)++], kSurveyMessageSize,
                kRoomLimitFormat, what, name, mebibytes(limit), mebibytes(left),
                mebibytes(largestFree));
}

}  // namespace

void readMappingLimits(const LimitFiles &files, MappingLimits *limits) {
  limits->addressSpaceLimit = softLimit(RLIMIT_AS);
  limits->dataLimit = softLimit(RLIMIT_DATA);
  limits->dataBytes = 0;
  // Without the process's data in use, the data limit cannot be weighed.
  if (limits->dataLimit != UINTMAX_MAX &&
      !readStatusKibibytes(files.status, "VmData", &limits->dataBytes)) {
    limits->dataLimit = UINTMAX_MAX;
  }
  limits->maxMappings = UINTMAX_MAX;
  readDecimalFile(files.maxMapCount, &limits->maxMappings);
}

void describeNearerLimits(const MappingLimits &limits, uintptr_t largestFree,
                          SurveyNotes *notes) {
  for (auto &line : notes->nearerLimits) line[0] = '\0';
  size_t lines = 0;
  tellRoomLimit("address-space", "RLIMIT_AS", limits.addressSpaceLimit,
                limits.mappedBytes, largestFree, notes, &lines);
  tellRoomLimit("data", "RLIMIT_DATA", limits.dataLimit, limits.dataBytes,
                largestFree, notes, &lines);
  if (limits.maxMappings == UINTMAX_MAX) return;
  const uintmax_t left = leftOf(limits.maxMappings, limits.mappings);
  if (left <= limits.maxMappings / 16) {
    std::snprintf(notes->nearerLimits[lines], kSurveyMessageSize,
                  kMappingLimitFormat, limits.mappings, limits.maxMappings,
                  "vm.max_map_count", left);
  }
}
