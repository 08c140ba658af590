// nearer_limits_linux.cc: RLIMIT_AS, RLIMIT_DATA, strict overcommit's
// CommitLimit and vm.max_map_count against what the process (or the
// system) uses of each.
#include "survey/nearer_limits_linux.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "survey/limit_lines.h"
#include "survey/proc_files_linux.h"
#include "survey/report_words.h"

namespace {

// A getrlimit that fails gives the same answer as RLIM_INFINITY, so callers have a single value,
// UINTMAX_MAX, to test for a limit that cannot be weighed.
uintmax_t softLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return UINTMAX_MAX;
  }
  return limit.rlim_cur;
}

// Stops at 0 because use may exceed a limit, as when the limit was lowered after the memory was
// mapped: with a limit of 100 and 130 used, the unsigned difference would wrap to a huge room.
uintmax_t leftOf(uintmax_t limit, uintmax_t used) {
  return limit > used ? limit - used : 0;
}

// vm.overcommit_memory's mode that commits no more than CommitLimit.
constexpr uintmax_t kStrictOvercommit = 2;

// The limit starts out unknown and is stored only once both figures have been read, so a failure
// on the way never leaves a real CommitLimit beside a use of 0.
void readCommitLimit(const LimitFiles &files, MappingLimits *limits) {
  limits->commitLimit = UINTMAX_MAX;
  limits->committed = 0;
  int error = 0;
  uintmax_t mode = 0;
  if (!readDecimalFile(files.overcommitMemory, &mode, &error)) {
    limits->commitUnread = {files.overcommitMemory, nullptr, error};
    return;
  }
  // In the other modes this returns with commitUnread as the caller cleared it, so no line is
  // written about CommitLimit.
  if (mode != kStrictOvercommit) return;
  uintmax_t limit = 0;
  if (!readStatusKibibytes(files.meminfo, "CommitLimit", &limit, &error)) {
    limits->commitUnread = {files.meminfo, "CommitLimit", error};
  } else if (!readStatusKibibytes(files.meminfo, "Committed_AS",
                                  &limits->committed, &error)) {
    limits->commitUnread = {files.meminfo, "Committed_AS", error};
  } else {
    limits->commitLimit = limit;
  }
}

// Tells a limit whose file could not be read, where one could not.
bool tellUnread(const char *what, const char *name, const UnreadFigure &unread,
                LimitLines *lines) {
  if (unread.path == nullptr) return false;
  char why[kSurveyMessageSize];
  // The errno is tested first because field is also set when the file itself could not be read;
  // only an error of 0 means that the text was read and lacked the figure.
  if (unread.error != 0) {
    std::snprintf(why, sizeof why, "cannot read %s: %s", unread.path,
                  std::strerror(unread.error));
  } else if (unread.field != nullptr) {
    std::snprintf(why, sizeof why, "%s has no %s line in kB", unread.path,
                  unread.field);
  } else {
    std::snprintf(why, sizeof why, "%s holds no number", unread.path);
  }
  tellUnweighedLimit(what, name, why, lines);
  return true;
}

void tellBytesLimit(const char *what, const char *name, uintmax_t limit,
                    uintmax_t used, const UnreadFigure &unread,
                    uintptr_t largestFree, LimitLines *lines) {
  // The unread case must come first: its limit is UINTMAX_MAX too, and would otherwise be passed
  // over in silence.
  if (tellUnread(what, name, unread, lines) || limit == UINTMAX_MAX) return;
  tellRoomLimit(what, name, limit, leftOf(limit, used), largestFree, lines);
}

}  // namespace

void readMappingLimits(const LimitFiles &files, MappingLimits *limits) {
  limits->addressSpaceLimit = softLimit(RLIMIT_AS);
  limits->dataLimit = softLimit(RLIMIT_DATA);
  // Clears what an earlier call may have left, so that a struct can be filled again without
  // telling an old failure.
  limits->dataBytes = 0;
  limits->dataUnread = {};
  limits->commitUnread = {};
  limits->mappingsUnread = {};
  int error = 0;
  // Without the process's data in use, the data limit cannot be weighed.
  if (limits->dataLimit != UINTMAX_MAX &&
      !readStatusKibibytes(files.status, "VmData", &limits->dataBytes,
                           &error)) {
    limits->dataLimit = UINTMAX_MAX;
    limits->dataUnread = {files.status, "VmData", error};
  }
  readCommitLimit(files, limits);
  limits->maxMappings = UINTMAX_MAX;
  // A failed read does not touch the value, so the UINTMAX_MAX set just before stands.
  if (!readDecimalFile(files.maxMapCount, &limits->maxMappings, &error)) {
    limits->mappingsUnread = {files.maxMapCount, nullptr, error};
  }
}

void describeNearerLimits(const MappingLimits &limits, uintptr_t largestFree,
                          SurveyNotes *notes) {
  LimitLines lines = startLimitLines(notes);
  tellBytesLimit("address-space", "RLIMIT_AS", limits.addressSpaceLimit,
                 limits.mappedBytes, UnreadFigure{}, largestFree, &lines);
  tellBytesLimit("data", "RLIMIT_DATA", limits.dataLimit, limits.dataBytes,
                 limits.dataUnread, largestFree, &lines);
  tellBytesLimit("commit", "CommitLimit", limits.commitLimit, limits.committed,
                 limits.commitUnread, largestFree, &lines);
  if (tellUnread("mappings", "vm.max_map_count", limits.mappingsUnread,
                 &lines) ||
      limits.maxMappings == UINTMAX_MAX) {
    return;
  }
  char line[kSurveyMessageSize];
  if (describeMappingCount(limits.mappings, limits.maxMappings, line,
                           sizeof line)) {
    tellLimitLine(line, &lines);
  }
}

bool describeMappingCount(uintmax_t mappings, uintmax_t maxMappings, char *text,
                          size_t size) {
  if (maxMappings == UINTMAX_MAX) return false;
  const uintmax_t left = leftOf(maxMappings, mappings);
  // The division rounds down: for a maximum of 65530 the threshold is 4095, so 61435 mappings are
  // told and 61434, which leave 4096, are not. Below a maximum of 16 the threshold is 0, and the
  // line comes only when nothing is left.
  if (left > maxMappings / 16) return false;
  std::snprintf(text, size, kMappingLimitFormat, mappings, maxMappings,
                "vm.max_map_count", left);
  return true;
}
