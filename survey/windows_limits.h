// windows_limits.h: what Windows answers of the limits beside the address
// space, weighed against the report. Pure, and built on every system, so
// that its tests run everywhere; address_space_windows.cc asks the system.
#ifndef TARQUELLON_SURVEY_WINDOWS_LIMITS_H_
#define TARQUELLON_SURVEY_WINDOWS_LIMITS_H_

#include <cstdint>

#include "survey/address_space.h"

// The system's answers, as the calls give them.
struct WindowsLimitAnswers {
  // Whether GlobalMemoryStatusEx answered; its GetLastError where not.
  bool memoryStatus;
  unsigned long memoryStatusError;
  // ullTotalPageFile: the commit limit of the system or of this process,
  // whichever is smaller. ullAvailPageFile: the commit this process can
  // still make, which a job object's limit bounds too.
  uint64_t totalPageFile;
  uint64_t availPageFile;
  // From QueryInformationJobObject's JOBOBJECT_EXTENDED_LIMIT_INFORMATION
  // for this process's job: ProcessMemoryLimit where LimitFlags holds
  // JOB_OBJECT_LIMIT_PROCESS_MEMORY, JobMemoryLimit where it holds
  // JOB_OBJECT_LIMIT_JOB_MEMORY; 0 for a limit not set, or no job.
  uint64_t processMemoryLimit;
  uint64_t jobMemoryLimit;
  // IsWow64Process: a 32-bit process on 64-bit Windows.
  bool wow64;
  // IMAGE_FILE_LARGE_ADDRESS_AWARE in the program's own PE header.
  bool largeAddressAware;
};

// Writes into notes->nearerLimits, after the lines the report left empty:
// the commit limit where the commit left is less than a free region of
// largestFree bytes (naming the job's limit, the process's or the job's,
// where one binds, else the system's), or why it could not be weighed;
// and, where firstReport, the large-address-aware flag's line for a 32-bit
// program without it on 64-bit Windows.
void describeWindowsLimits(const WindowsLimitAnswers &answers,
                           uintptr_t largestFree, bool firstReport,
                           SurveyNotes *notes);

#endif  // TARQUELLON_SURVEY_WINDOWS_LIMITS_H_
