// windows_limits.cc: the commit left and the large-address-aware flag.
#include "survey/windows_limits.h"

#include <cstdio>

#include "survey/limit_lines.h"
#include "survey/report_words.h"

namespace {

// The limit that binds the commit: the smallest of those set. A job's
// limit that equals ullTotalPageFile is taken for the one that set it, and
// the process's limit before the job's where both are alike.
struct BindingCommit {
  const char *name;
  uint64_t limit;
};

BindingCommit bindingCommit(const WindowsLimitAnswers &answers) {
  BindingCommit binding{"system commit limit", answers.totalPageFile};
  if (answers.jobMemoryLimit != 0 && answers.jobMemoryLimit <= binding.limit) {
    binding = {"JOB_OBJECT_LIMIT_JOB_MEMORY", answers.jobMemoryLimit};
  }
  if (answers.processMemoryLimit != 0 &&
      answers.processMemoryLimit <= binding.limit) {
    binding = {"JOB_OBJECT_LIMIT_PROCESS_MEMORY", answers.processMemoryLimit};
  }
  return binding;
}

}  // namespace

void describeWindowsLimits(const WindowsLimitAnswers &answers,
                           uintptr_t largestFree, bool firstReport,
                           SurveyNotes *notes) {
  LimitLines lines = startLimitLines(notes);
  if (!answers.memoryStatus) {
    char why[kSurveyMessageSize];
    std::snprintf(why, sizeof why, "GlobalMemoryStatusEx failed (error %lu)",
                  answers.memoryStatusError);
    tellUnweighedLimit("commit", "GlobalMemoryStatusEx", why, &lines);
  } else {
    const BindingCommit binding = bindingCommit(answers);
    // What is left is never more than the limit that binds, where a system
    // leaves a job's limit out of ullAvailPageFile.
    const uint64_t left = answers.availPageFile < binding.limit
                              ? answers.availPageFile
                              : binding.limit;
    tellRoomLimit("commit", binding.name, binding.limit, left, largestFree,
                  &lines);
  }
  if (firstReport && answers.wow64 && !answers.largeAddressAware) {
    tellLimitLine(kLargeAddressAwareWords, &lines);
  }
}
