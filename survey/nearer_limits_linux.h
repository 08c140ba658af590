// nearer_limits_linux.h: the Linux limits beside the address space that can
// fail an allocation while room is left, and the alert lines that tell them.
#ifndef TARQUELLON_SURVEY_NEARER_LIMITS_LINUX_H_
#define TARQUELLON_SURVEY_NEARER_LIMITS_LINUX_H_

#include <cstdint>

#include "survey/address_space.h"

// A file whose figure could not be had: its path, the figure looked for
// (null: the number the file holds), and the errno that kept it from being
// read, or 0 where it was read and holds no such figure. path null: none.
struct UnreadFigure {
  const char *path;
  const char *field;
  int error;
};

// The limits and the process's use of them. UINTMAX_MAX as a limit: none,
// or none known; where a limit's figures could not be read, its
// UnreadFigure says which file.
struct MappingLimits {
  uintmax_t addressSpaceLimit = UINTMAX_MAX;  // RLIMIT_AS's soft limit
  uintmax_t mappedBytes = 0;  // what the maps list below the top
  // RLIMIT_DATA's soft limit, in bytes. Since Linux 4.7 it bounds the
  // private writable mappings (VmData), not only the heap's brk.
  uintmax_t dataLimit = UINTMAX_MAX;
  uintmax_t dataBytes = 0;              // VmData
  uintmax_t maxMappings = UINTMAX_MAX;  // vm.max_map_count
  uintmax_t mappings = 0;               // the mappings the maps list
  // Under strict overcommit (vm.overcommit_memory 2) the system's
  // CommitLimit, and what is committed (Committed_AS), in bytes.
  uintmax_t commitLimit = UINTMAX_MAX;
  uintmax_t committed = 0;
  UnreadFigure dataUnread{};
  UnreadFigure commitUnread{};
  UnreadFigure mappingsUnread{};
};

// No limit known, nothing in use.
constexpr MappingLimits kNoMappingLimits{};

// Where the figures of the limits come from.
struct LimitFiles {
  const char *maxMapCount;  // vm.max_map_count
  const char *status;       // the process's status, with its VmData line
  const char *overcommitMemory = "/proc/sys/vm/overcommit_memory";
  const char *meminfo = "/proc/meminfo";  // CommitLimit and Committed_AS
  const char *mmapMinAddr = "/proc/sys/vm/mmap_min_addr";  // the lowest
};
constexpr LimitFiles kProcessLimitFiles{"/proc/sys/vm/max_map_count",
                                        "/proc/self/status"};

// Fills the limits and their use from getrlimit and files; leaves
// mappedBytes and mappings, which the maps give, as they are. A figure that
// cannot be had leaves its limit unknown, and its file named.
void readMappingLimits(const LimitFiles &files, MappingLimits *limits);

// Writes into notes->nearerLimits one line for each limit nearer than a
// free region of largestFree bytes, with its figures, and one for each
// limit that could not be weighed, naming its file, in the order address
// space, data, commit, mappings; the lines after the last are empty. A
// limit on bytes is nearer when what it leaves to map is less than
// largestFree. The count of mappings is nearer when a sixteenth of
// vm.max_map_count or less is left: every allocation may need a mapping of
// its own, and an munmap in the middle of one needs another.
void describeNearerLimits(const MappingLimits &limits, uintptr_t largestFree,
                          SurveyNotes *notes);

// Writes into text (size bytes) the line that tells a count of mappings
// near vm.max_map_count's maxMappings (a sixteenth of it or less left),
// with its figures; false, with text as it was, where it is not near, or
// the limit is not known (UINTMAX_MAX).
bool describeMappingCount(uintmax_t mappings, uintmax_t maxMappings, char *text,
                          size_t size);

#endif  // TARQUELLON_SURVEY_NEARER_LIMITS_LINUX_H_
