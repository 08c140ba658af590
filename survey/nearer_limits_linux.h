// nearer_limits_linux.h: the Linux limits beside the address space that can
// fail an allocation while room is left, and the alert lines that tell them.
#ifndef TARQUELLON_SURVEY_NEARER_LIMITS_LINUX_H_
#define TARQUELLON_SURVEY_NEARER_LIMITS_LINUX_H_

#include <cstdint>

#include "survey/address_space.h"

// The limits and the process's use of them. UINTMAX_MAX as a limit: none,
// or none known.
struct MappingLimits {
  uintmax_t addressSpaceLimit;  // RLIMIT_AS's soft limit, in bytes
  uintmax_t mappedBytes;        // what the maps list below the top
  // RLIMIT_DATA's soft limit, in bytes. Since Linux 4.7 it bounds the
  // private writable mappings (VmData), not only the heap's brk.
  uintmax_t dataLimit;
  uintmax_t dataBytes;    // VmData
  uintmax_t maxMappings;  // vm.max_map_count
  uintmax_t mappings;     // the mappings the maps list
};

// No limit known, nothing in use.
constexpr MappingLimits kNoMappingLimits{UINTMAX_MAX, 0,           UINTMAX_MAX,
                                         0,           UINTMAX_MAX, 0};

// Where the figures of the limits come from.
struct LimitFiles {
  const char *maxMapCount;  // vm.max_map_count
  const char *status;       // the process's status, with its VmData line
};
constexpr LimitFiles kProcessLimitFiles{"/proc/sys/vm/max_map_count",
                                        "/proc/self/status"};

// Fills the limits and the data in use from getrlimit and files; leaves
// mappedBytes and mappings, which the maps give, as they are. A figure that
// cannot be had counts as no limit.
void readMappingLimits(const LimitFiles &files, MappingLimits *limits);

// Writes into notes->nearerLimits one line for each limit nearer than a
// free region of largestFree bytes, with its figures, in the order address
// space, data, mappings; the lines after the last are empty. A limit on
// bytes is nearer when what it leaves to map is less than largestFree. The
// count of mappings is nearer when a sixteenth of vm.max_map_count or less
// is left: every allocation may need a mapping of its own, and an munmap in
// the middle of one needs another.
void describeNearerLimits(const MappingLimits &limits, uintptr_t largestFree,
                          SurveyNotes *notes);

#endif  // TARQUELLON_SURVEY_NEARER_LIMITS_LINUX_H_
